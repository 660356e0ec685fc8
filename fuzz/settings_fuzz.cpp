// The player's settings and recommended task are files in the writable folder that
// anyone with the device can edit.
#include <cstdio>
#include <string>

#include "Kestrel/src/common/Logger.h"
#include "Kestrel/src/os/FileSystem.h"
#include "fuzz/FuzzTarget.h"
#include "fuzz/ScratchFiles.h"
#include "src/app/AppGame.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kestrel::Logger::instance()->setEnabled(false);
    // The writable folder is the scratch folder's before the file system first asks.
    skyfort::fuzz::ScratchFiles::folder();
    const std::string folder = kestrel::FileSystem::instance()->getCachePath();
    for (const char* name : {AppGame::kSettingsFile, AppGame::kReconmmedTaskFile}) {
        FILE* file = std::fopen((folder + "/" + name).c_str(), "wb");
        if (!file) return 0;
        if (size > 0) std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    AppGame app;
    app.loadSettings();
    app.loadReconmmedTask();
    // The language index names a language file: it stays in the table.
    if (app.getAppLanguange() < 0 || app.getAppLanguange() >= AppGame::kLanguageCount) __builtin_trap();
    app.getLanguageCode(true);
    app.setReconmmedTask(app.getReconmmedTask() + 1);
    return 0;
}

void skyfortFuzzSeeds(skyfort::fuzz::Seeds& seeds) {
    seeds.add("settings", std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<lan value=\"1\" />\n<music value=\"0\" "
                                      "/>\n<audio value=\"1\" />\n<dropsetNum value=\"2\" />\n"));
    seeds.add("task", std::string("<id value=\"1007\" />"));
    seeds.add("out of range", std::string("<lan value=\"-2147483648\"/><dropsetNum value=\"99999999999999\"/>"
                                          "<id value=\"x\"/>"));
}
