#pragma once

// What the benchmark reads of its own process. Where a figure cannot be had
// on the platform it is 0.
double processorSeconds();  // user and system time so far
double userSeconds();       // user time alone: the program and its libraries, not the kernel
double peakResidentBytes(); // the process's peak resident set (VmHWM)
double residentBytes();     // the resident set now (VmRSS)
