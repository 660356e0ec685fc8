#pragma once

#include <cstdint>
#include <string>

namespace wren {

// What the engine asks of the application: life-cycle handlers the shell
// implements and platform answers the engine gives.
class ApplicationProtocol {
public:
    enum class Language : int32_t {
        ENGLISH = 0,
        CHINESE = 1,
        FRENCH = 2,
        ITALIAN = 3,
        GERMAN = 4,
        SPANISH = 5,
        DUTCH = 6,
        RUSSIAN = 7,
        KOREAN = 8,
        JAPANESE = 9,
        HUNGARIAN = 10,
        PORTUGUESE = 11,
        ARABIC = 12,
        NORWEGIAN = 13,
        POLISH = 14,
    };

    enum class Platform : int32_t {
        IPHONE = 5,
        IPAD = 6,
    };

    ApplicationProtocol() = default;
    ApplicationProtocol(const ApplicationProtocol&) = delete;
    ApplicationProtocol& operator=(const ApplicationProtocol&) = delete;
    // Ends the autorelease pools with the application.
    virtual ~ApplicationProtocol();

    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillTerminate() {}
    virtual void applicationWillEnterForeground() = 0;
    virtual void setAnimationInterval(double interval) = 0;
    virtual Language getCurrentLanguage() = 0;
    virtual const char* getCurrentLanguageCode() = 0;
    virtual Platform getTargetPlatform() = 0;
};

// The one application object; the shell derives its delegate from it.
class Application : public ApplicationProtocol {
public:
    Application();
    ~Application() override;

    static Application* getInstance();

    // Calls applicationDidFinishLaunching and, when it succeeds, starts the
    // display link that drives the director. Returns 0.
    int run();

    void setAnimationInterval(double interval) override;
    Language getCurrentLanguage() override;
    // Two letters in a process-wide buffer that every call overwrites.
    const char* getCurrentLanguageCode() override;
    Platform getTargetPlatform() override;
    uint64_t getMemoryMB() const { return memoryMB_; }

    // The language for a two-letter code; anything unknown is English.
    static Language languageForCode(const std::string& code);
    // Pages times page size in mebibytes, in 64-bit arithmetic.
    static uint64_t memoryMBFromPages(uint64_t pageSize, uint64_t freePages, uint64_t activePages,
                                      uint64_t inactivePages, uint64_t wiredPages);

protected:
    uint64_t memoryMB_ = 0;

private:
    static Application* sharedApplication_;
};

}  // namespace wren
