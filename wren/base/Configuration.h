#pragma once

#include "wren/base/Ref.h"
#include "wren/base/Value.h"

namespace wren {

// Process-wide table of named values: build keys stored at creation and the GL
// driver's capabilities gathered once a context is current.
class Configuration : public Ref {
public:
    static Configuration* getInstance();
    static void destroyInstance();

    bool init();
    // Needs a current GL context; the director runs it when it installs a GL view.
    void gatherGPUInfo();

    // The stored value, or `defaultValue` when the key is absent. The result may refer
    // to the caller's default, so read it at once.
    const Value& getValue(const std::string& key, const Value& defaultValue = Value()) const;

    int getMaxTextureSize() const { return maxTextureSize_; }
    int getMaxTextureUnits() const { return maxTextureUnits_; }
    int getMaxSamplesAllowed() const { return maxSamplesAllowed_; }
    bool supportsNPOT() const { return supportsNPOT_; }
    bool supportsPVRTC() const { return supportsPVRTC_; }
    // ETC1 is always decoded in software: the flag is gathered but not offered.
    bool supportsETC() const { return false; }
    bool supportsS3TC() const { return supportsS3TC_; }
    bool supportsATITC() const { return supportsATITC_; }
    bool supportsBGRA8888() const { return supportsBGRA8888_; }
    bool supportsDiscardFramebuffer() const { return supportsDiscardFramebuffer_; }
    bool supportsShareableVAO() const { return supportsShareableVAO_; }
    const char* getGLExtensions() const { return glExtensions_; }

    // Capability overrides: tests (and diagnostics) force a path the driver would not
    // choose, e.g. the non-VAO buffer path on a driver that has VAOs.
    enum class Capability { PVRTC, ETC1, S3TC, ATITC, BGRA8888, DISCARD_FRAMEBUFFER, SHAREABLE_VAO };
    void overrideCapability(Capability capability, bool enabled);

    // Substring test over the extension string; false when there is none.
    bool checkForGLExtension(const std::string& name) const;

    ~Configuration() override;

private:
    Configuration();
    bool* capabilityFlag(Capability capability);

    int maxTextureSize_ = 0;
    bool supportsPVRTC_ = false;
    bool supportsETC1_ = false;
    bool supportsS3TC_ = false;
    bool supportsATITC_ = false;
    bool supportsNPOT_ = false;
    bool supportsBGRA8888_ = false;
    bool supportsDiscardFramebuffer_ = false;
    bool supportsShareableVAO_ = false;
    int maxSamplesAllowed_ = 0;
    int maxTextureUnits_ = 0;
    const char* glExtensions_ = nullptr;
    ValueMap valueDict_;
};

}  // namespace wren
