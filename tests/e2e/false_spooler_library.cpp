// A library named as the print spooler's (libcups.so.2) that has none of its functions: the
// printer must take it as a library that cannot be used.

extern "C" int NotThePrintSpooler();

extern "C" int NotThePrintSpooler() { return 0; }
