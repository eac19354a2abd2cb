// Page composition: one text file read line by line into the page rows, in
// one or two columns, each full page written with its set-up lines and
// heading (page_composer.cpp).
#pragma once

namespace dovrin {

struct PrintContext;
struct PrintEngine;

void CaptureHeadingDate(PrintEngine& engine);  // today's date
void CaptureHeadingDate(PrintEngine& engine, int year, int month, int day);
void ResetPagePosition(PrintEngine& engine);
// Prints the file run.fileName names, or reports it not found.
void PrintOneFile(PrintContext& ctx);

}  // namespace dovrin
