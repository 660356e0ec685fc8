/*
 * Implements the application object, which registers itself as the shared instance, measures
 * memory while being constructed and answers language and device queries. Control passes from run
 * to DirectorCaller once launching has succeeded. Both language queries ask the platform afresh
 * through preferredLanguageCode; one maps the code to an enum value, the other copies it into a
 * static buffer.
 */
#include "wren/platform/Application.h"

#include <cstdio>
#include <cstring>
#include <utility>

#include "wren/base/Ref.h"
#include "wren/platform/linux/DirectorCaller.h"
#include "wren/platform/linux/Device.h"

namespace wren {

// Base destructors run last, so the pools are still there while Application and the classes
// derived from it are destroyed.
ApplicationProtocol::~ApplicationProtocol() { PoolManager::destroyInstance(); }

Application* Application::sharedApplication_ = nullptr;

namespace {
char g_languageCode[3] = {0, 0, 0};

// The platform's preferred language as its two-letter code.
std::string preferredLanguageCode() {
    const std::vector<std::string> languages = platform::preferredLanguages();
    // An empty code ends as English in languageForCode and as an empty string in
    // getCurrentLanguageCode.
    return languages.empty() ? std::string() : platform::languageCodeOf(languages.front());
}
}  // namespace

Application::Application() {
    sharedApplication_ = this;

    uint32_t pageSize = 0;
    // A failed query is reported on stderr and construction goes on.
    if (!platform::pageSize(pageSize)) fputs("getting page size", stderr);
    uint64_t freePages = 0, activePages = 0, inactivePages = 0, wiredPages = 0;
    if (!platform::memoryPageCounts(freePages, activePages, inactivePages, wiredPages)) {
        fputs("Failed to get VM statistics.", stderr);
    }
    memoryMB_ = memoryMBFromPages(pageSize, freePages, activePages, inactivePages, wiredPages);
}

Application::~Application() {
    // A later Application may have taken over the pointer, so only the object still registered
    // clears it.
    if (sharedApplication_ == this) sharedApplication_ = nullptr;
}

Application* Application::getInstance() { return sharedApplication_; }

int Application::run() {
    if (applicationDidFinishLaunching()) DirectorCaller::sharedDirectorCaller()->startMainLoop();
    return 0;
}

void Application::setAnimationInterval(double interval) {
    DirectorCaller::sharedDirectorCaller()->setAnimationInterval(interval);
}

uint64_t Application::memoryMBFromPages(uint64_t pageSize, uint64_t freePages, uint64_t activePages,
                                        uint64_t inactivePages, uint64_t wiredPages) {
    const uint64_t pages = freePages + activePages + inactivePages + wiredPages;
    // The division rounds down: 1000 pages of 4096 bytes are 4096000 bytes, which gives 3.
    return pages * pageSize / (1024u * 1024u);
}

Application::Language Application::languageForCode(const std::string& code) {
    static const std::pair<const char*, Language> kLanguages[] = {
        {"zh", Language::CHINESE},   {"en", Language::ENGLISH},   {"fr", Language::FRENCH},
        {"it", Language::ITALIAN},   {"de", Language::GERMAN},    {"es", Language::SPANISH},
        {"nl", Language::DUTCH},     {"ru", Language::RUSSIAN},   {"ko", Language::KOREAN},
        {"ja", Language::JAPANESE},  {"hu", Language::HUNGARIAN}, {"pt", Language::PORTUGUESE},
        {"ar", Language::ARABIC},    {"nb", Language::NORWEGIAN}, {"pl", Language::POLISH},
    };
    for (const auto& [name, language] : kLanguages) {
        // The match is exact and case-sensitive: "fr" gives FRENCH, while "FR" and "fr-CA" fall
        // through to English.
        if (code == name) return language;
    }
    return Language::ENGLISH;
}

Application::Language Application::getCurrentLanguage() { return languageForCode(preferredLanguageCode()); }

const char* Application::getCurrentLanguageCode() {
    const std::string code = preferredLanguageCode();
    // Short codes are padded with zero bytes and long ones cut, so "fra" becomes "fr".
    g_languageCode[0] = code.size() > 0 ? code[0] : '\0';
    g_languageCode[1] = code.size() > 1 ? code[1] : '\0';
    g_languageCode[2] = '\0';
    return g_languageCode;
}

Application::Platform Application::getTargetPlatform() {
    // Any idiom other than the tablet one is reported as IPHONE.
    return platform::userInterfaceIdiom() == platform::kIdiomTablet ? Platform::IPAD : Platform::IPHONE;
}

}  // namespace wren
