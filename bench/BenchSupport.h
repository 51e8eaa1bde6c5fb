#pragma once

// What every benchmark shares: CPU clocks for our side and for an outside tool run as a child, the
// per-call timing and the "name: value unit" line, and the usage rule (--help or an unknown argument
// prints the usage and exits).

#include <cstdlib>
#include <ctime>
#include <iostream>
#include <optional>
#include <string>
#include <sys/resource.h>

namespace tonekiln::bench
{
/** CPU seconds the calling thread has used. */
inline double threadCpuSeconds()
{
    timespec t{};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec + 1.0e-9 * (double) t.tv_nsec;
}

/** CPU milliseconds per call of the operation, which gets the call's index. */
template <typename Operation> double msPerCall (int repeats, Operation&& operation)
{
    const auto start = threadCpuSeconds();
    for (int i = 0; i < repeats; ++i)
        operation (i);
    return (threadCpuSeconds() - start) * 1000.0 / repeats;
}

/** One figure as "name: value unit". */
inline void printFigure (const std::string& name, double value, const char* unit)
{
    std::cout << name << ": " << value << " " << unit << std::endl;
}

/** CPU seconds (user and system) used by every finished child process so far. */
inline double childrenCpuSeconds()
{
    rusage usage{};
    getrusage (RUSAGE_CHILDREN, &usage);
    return (double) usage.ru_utime.tv_sec + 1.0e-6 * (double) usage.ru_utime.tv_usec + (double) usage.ru_stime.tv_sec +
           1.0e-6 * (double) usage.ru_stime.tv_usec;
}

/** Prints the usage, as asked for, to standard output; returns the exit status 0. */
inline int printUsage (const char* usage)
{
    std::cout << usage;
    return 0;
}

/** Prints what is wrong with the command line and the usage to standard error; returns the exit
    status 2. */
inline int usageError (const char* usage, const std::string& problem)
{
    std::cerr << problem << "\n" << usage;
    return 2;
}

/** True for the arguments that ask for the usage. */
inline bool asksForHelp (const char* argument)
{
    const std::string a (argument);
    return a == "--help" || a == "-h";
}

/** The command line of a benchmark whose one option is "--repeats N" (N a whole number above 0): the exit status
    to stop with when the usage was asked for or the line is wrong, otherwise none, with repeats set. */
inline std::optional<int> readRepeatsOnly (int argc, char** argv, const char* usage, int& repeats)
{
    for (int i = 1; i < argc; ++i)
    {
        const std::string argument (argv[i]);
        if (asksForHelp (argv[i]))
            return printUsage (usage);
        if (argument != "--repeats")
            return usageError (usage, "Unknown argument: " + argument);
        if (i + 1 >= argc || std::atoi (argv[i + 1]) < 1)
            return usageError (usage, "--repeats needs a whole number above 0");
        repeats = std::atoi (argv[++i]);
    }
    return std::nullopt;
}
} // namespace tonekiln::bench
