#pragma once

#include <cstdint>
#include <string>

#include "Kestrel/src/common/IBase.h"

namespace kestrel {

class AccreditationListener;

// One way the player is signed in: a type chosen by the scripts, a name, and what a
// login returned (identity number, user name, token). Identities live in one
// process-wide registry, in the order registered. Main thread only.
class Accreditation : public virtual IBase {
public:
    Accreditation(int32_t typeId, const std::string& name, const std::string& identityNumber,
                  const std::string& userName, const std::string& token);
    // The scripts' values of the identity are forgotten: the registry let it go.
    ~Accreditation() override;

    virtual void authenticate(bool force) = 0;
    virtual int32_t authenticateTimes() = 0;
    // Forgets what the login returned; the type and the name stay.
    virtual void clear();

    // Identity number, user name and token all present.
    bool isVaild() const;
    int32_t typeId() const { return typeId_; }
    const std::string& identityNumber() const { return identityNumber_; }
    const std::string& token() const { return token_; }
    const std::string& userName() const { return userName_; }
    const std::string& name() const { return name_; }

    // The most registered at once (a login way each: the scripts may register any
    // number, and each made from values saves a file): past it one is refused, logged.
    static constexpr size_t kMaxRegistered = 32;
    // Makes a CustomAccreditation from the values (which saves its file) and
    // registers it.
    static void registerAccreditation(int32_t typeId, const std::string& name, const std::string& identityNumber,
                                      const std::string& userName, const std::string& token);
    // Appends it, holding a reference; the same identity may be registered twice.
    static void registerAccreditation(Accreditation* accreditation);
    // Drops the first entry holding it; nothing when it is not registered.
    static void unregisterAccreditation(Accreditation* accreditation);
    // Also forgets the listener.
    static void shutdownAccreditations();
    // The one listener told how logins through outside accounts end; null for none.
    // Not owned: its owner clears it before it goes.
    static void setListener(AccreditationListener* listener);
    static AccreditationListener* listener();
    // The first registered identity of that type, or null.
    static Accreditation* accreditation(int32_t typeId);
    static size_t registeredCount();

    // Where the identity of that name is saved in the writable folder: the MD5 of
    // "Accreditation" followed by the name, in hexadecimal.
    static std::string identityFilePath(const std::string& name);

protected:
    int32_t typeId_;
    std::string identityNumber_;
    std::string token_;
    std::string userName_;
    std::string name_;
};

// An identity the scripts made from values; saved to its identity file, readable by
// the owner only, as soon as it is made. The program never reads the file back.
class CustomAccreditation : public Accreditation {
public:
    CustomAccreditation(int32_t typeId, const std::string& name, const std::string& identityNumber,
                        const std::string& userName, const std::string& token);

    void authenticate(bool) override {}
    int32_t authenticateTimes() override { return 0; }

    // False when the file could not be written; the identity stands anyway.
    bool save() const;
};

// How a login reports its outcome.
class AccreditationListener {
public:
    virtual ~AccreditationListener() = default;
    virtual void onAccreditSucceeded() = 0;
    virtual void onAccreditFailed() = 0;
};

}  // namespace kestrel
