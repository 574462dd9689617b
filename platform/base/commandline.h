// The options every program and tool answers alike: --help prints its usage and exits 0,
// --version prints "NAME VERSION" and exits 0, and a command line it does not take is an error
// with exit status 2 (its reason and the usage on stderr). Each program keeps its own usage text
// and parses the rest of its command line itself. Plain C, so the C benchmark floor shares it.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

// When the first argument is --help (or -h) or --version: answers it on stdout and returns 0, the
// program's exit status. Otherwise returns -1 and the program carries on.
int tidewire_standard_option(int argc, char* const* argv, const char* name, const char* usage);

// The same for a program that takes no options of its own: any other argument of the form of an
// option is refused as tidewire_unknown_option does, returning 2.
int tidewire_only_standard_options(int argc, char* const* argv, const char* name, const char* usage);

// A command line the program does not take: "NAME: PROBLEM" and the usage on stderr; returns 2.
int tidewire_usage_error(const char* name, const char* problem, const char* usage);

// The same for an option the program does not know: "NAME: unknown option OPTION"; returns 2.
int tidewire_unknown_option(const char* name, const char* option, const char* usage);

// Whether `arg` has the form of an option ("-x", "--name"): what is not a known one is an error.
int tidewire_is_option(const char* arg);

#ifdef __cplusplus
}
#endif
