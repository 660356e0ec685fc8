#pragma once

#include <iosfwd>

#include "src/app/CommandLine.h"

// The program between its command line and the engine: brings up the screen,
// runs the application until it is closed or has drawn the frames asked for,
// and tears everything down again, so that it can also run inside a test.
class Program {
public:
    // The process exit status: 0 on success.
    static int run(const CommandLineOptions& options, std::ostream& errors);
    // Ends a running program at its next run-loop period; safe from a signal handler.
    static void requestStop();
    // SIGINT and SIGTERM end the program cleanly.
    static void installSignalHandlers();
    // The program ships quiet: the engine's and the engine layer's logs are for whoever
    // works on it, on only when asked for (SKYFORT_DEBUG, with the debug lines). Tests,
    // which read the logs, leave them on.
    static void setLogsOn(bool on);
};
