/*
 * Turns the command line into options and hands them to Program::run, whose result becomes the
 * exit status; bad arguments give 2.
 */
#include <iostream>
#include <string>

#include "Kestrel/src/common/Logger.h"
#include "src/app/CommandLine.h"
#include "src/app/Program.h"
#include "wren/platform/linux/ProcessMemory.h"

int main(int argc, char** argv) {
    wren::platform::keepFreedMemory();
    CommandLineOptions options;
    std::string error;
    // argc may be 0, and then argv holds no name.
    const std::string name = argc > 0 ? argv[0] : "skyfort";
    if (!CommandLine::parse(argc, argv, options, error)) {
        std::cerr << name << ": " << error << "\n" << CommandLine::usage(name);
        return 2;
    }
    if (options.help) {
        std::cout << CommandLine::usage(name);
        return 0;
    }
    // Set before run, so that its first steps follow it.
    Program::setLogsOn(kestrel::Logger::debugAskedFor());
    Program::installSignalHandlers();
    return Program::run(options, std::cerr);
}
