// Platform services exported by the library (filled in next).
