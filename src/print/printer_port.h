// Printer ports: what a port name such as "LPT1" stands for on this system.
// The environment variable XELPORT_<NAME> comes first; without it PRN and
// LPT1 go to the print spooler's default destination, LPT2 and LPT3 to the
// parallel devices, COM1 to COM4 to the serial devices; any other name
// stands for nothing. The spooler takes each printed file as a job of its
// own, titled with the file's name.
#pragma once
#include <cstddef>
#include <string_view>

#include "platform/file_status.h"

namespace dovrin {

struct PortTarget {
  enum class Kind {
    kNone,     // the name cannot be opened
    kPath,     // a device or file, opened for writing
    kDevice,   // a built-in device: opened, never created
    kCommand,  // text is a shell command that takes the stream on its input
    kSocket,   // text is HOST:PORT of a raw network printer
    kSpooler,  // the print spooler: text is the queue, "" its default destination
  };
  Kind kind = Kind::kNone;
  const char* text = "";  // NUL-terminated; lives as long as the environment
};

// How long a network printer may take no data before the write fails.
constexpr int kNetworkStallMs = 120 * 1000;

// The name is the port's used part without its colon, at most 4 characters.
PortTarget ResolvePrinterPort(std::string_view portName);

// A device or file opened for the stream (without waiting, O_NONBLOCK): it
// waits again for writes, and a terminal line sends the stream byte for
// byte (no output processing, no modem lines).
void SetUpPortDevice(int fd);

// Splits a network printer's "HOST:PORT" or "[HOST]:PORT" into
// NUL-terminated parts of buffer. False for an empty host or port, a
// bracket not closed before ":", a port number outside 1 to 65535, or an
// address too long for the buffer.
bool SplitNetworkAddress(const char* address, char (&buffer)[512], const char*& host, const char*& port);

// An opened port: the descriptor the stream is written to and, for a command
// or the spooler, the process that reads it.
struct PortConnection {
  int fd = -1;
  int child = -1;        // process id, or -1
  int childErrors = -1;  // unlinked file collecting the process's error output
};

// Opens the port. A name that stands for nothing, a device that cannot be
// opened, a command that cannot be started and a refused connection all
// give a status beginning with "9".
FileStatus OpenPort(const PortTarget& target, PortConnection& connection);

// Whether the spooler's job command, lp, is found on PATH: the status of
// starting it (ENOENT when it is not there).
FileStatus FindSpooler();

// Starts one raw job of the spooler, `lp -o raw -t TITLE [-d QUEUE]`, the
// arguments given as they are (no shell sees them), its input on
// connection.fd. The title is cut to the 30 characters of a file name.
FileStatus StartSpoolerJob(const char* queue, std::string_view title, PortConnection& connection);

// Ends the stream on a socket so the printer keeps all it was sent: no more
// output, then what the printer sends back is read until it closes, for a
// bounded time. The caller closes the descriptor afterwards.
void DrainSocket(int fd);

// After a file: whether the port's process has ended (its wait status in
// status). While it runs and has not taken all that was written to fd it is
// given up to waitMs, so one that fails at once is seen at the file it
// broke.
bool PortProcessEnded(int child, int fd, int waitMs, int& status);

// Bytes written to the pipe fd that its reader has not taken.
int UnreadBytes(int fd);

// The first line the port's process wrote to its error output, without its
// line end, NUL-terminated in line; its length (0 when there is none).
std::size_t FirstErrorLine(int childErrors, char* line, std::size_t room);

// Waits a bounded time for the port's process after its input was closed
// (unless endedStatus gives its wait status: it ended before), copies what
// it wrote to its error output to reportFd and reports there an end other
// than exit status 0. portName says which output it was. True when it
// ended with exit status 0.
bool EndPortProcess(int child, int childErrors, std::string_view portName, bool spooler, int reportFd,
                    const int* endedStatus = nullptr);

}  // namespace dovrin
