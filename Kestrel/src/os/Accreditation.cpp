/*
 * Keeps the process-wide list of sign-in identities and writes the script-made ones to disk.
 * Registering from values builds a CustomAccreditation, whose constructor saves its file, and then
 * hands the object to the pointer overload, which puts it in the list. The list holds references,
 * so an entry lives at least until it is unregistered or the list is shut down. Lookups by type
 * walk the list in order of registration, and the listener pointer sits beside the list without
 * being owned.
 */
#include "Kestrel/src/os/Accreditation.h"

#include <algorithm>
#include <vector>

#include "Kestrel/src/common/Logger.h"
#include "Kestrel/src/common/MD5.h"
#include "Kestrel/src/common/XmlFile.h"
#include "Kestrel/src/os/FileSystem.h"
#include "Kestrel/src/script/LuaSupport.h"
#include "wren/platform/PrivateFile.h"

namespace kestrel {
namespace {

// Built on first use, so the list is ready whatever order the program's static objects are set up
// in.
std::vector<ref_ptr<Accreditation>>& accreditations() {
    static std::vector<ref_ptr<Accreditation>> entries;
    return entries;
}

// Tests the size before an entry is added: with 32 entries held the next one is refused, and
// dropping one makes room again. The log line is written once per process, even if the list
// empties and fills up again.
bool registrationRefused() {
    if (accreditations().size() < Accreditation::kMaxRegistered) return false;
    // Once: a script registering without end would otherwise flood the log.
    static bool logged = false;
    if (!logged) {
        Logger::instance()->error("kestrel", "refused: accreditations past %zu registered", Accreditation::kMaxRegistered);
    }
    logged = true;
    return true;
}

AccreditationListener* s_accreditationListener = nullptr;

}  // namespace

Accreditation::Accreditation(int32_t typeId, const std::string& name, const std::string& identityNumber,
                             const std::string& userName, const std::string& token)
    : typeId_(typeId), identityNumber_(identityNumber), token_(token), userName_(userName), name_(name) {}

Accreditation::~Accreditation() { forgetScriptOwnership(this); }

void Accreditation::clear() {
    identityNumber_.clear();
    token_.clear();
    userName_.clear();
}

bool Accreditation::isVaild() const { return !identityNumber_.empty() && !userName_.empty() && !token_.empty(); }

void Accreditation::registerAccreditation(int32_t typeId, const std::string& name, const std::string& identityNumber,
                                          const std::string& userName, const std::string& token) {
    // Asked before the object is made, because making a CustomAccreditation already writes its
    // file; a refused registration must leave nothing on disk.
    if (registrationRefused()) return;
    registerAccreditation(new CustomAccreditation(typeId, name, identityNumber, userName, token));
}

void Accreditation::registerAccreditation(Accreditation* accreditation) {
    if (!accreditation) return;
    // Held from here: refused, it goes at once.
    const ref_ptr<Accreditation> held(accreditation);
    if (!registrationRefused()) accreditations().push_back(held);
}

void Accreditation::unregisterAccreditation(Accreditation* accreditation) {
    auto& entries = accreditations();
    // Compares by address, not by type or name. An identity registered twice needs two calls to
    // leave the list.
    const auto it = std::find_if(entries.begin(), entries.end(),
                                 [accreditation](const ref_ptr<Accreditation>& entry) { return entry == accreditation; });
    if (it != entries.end()) entries.erase(it);
}

void Accreditation::shutdownAccreditations() {
    accreditations().clear();
    s_accreditationListener = nullptr;
}

void Accreditation::setListener(AccreditationListener* listener) { s_accreditationListener = listener; }

AccreditationListener* Accreditation::listener() { return s_accreditationListener; }

// The pointer is borrowed from the list. When two entries share a type the earlier one hides the
// later until it is unregistered.
Accreditation* Accreditation::accreditation(int32_t typeId) {
    for (const ref_ptr<Accreditation>& entry : accreditations()) {
        if (entry->typeId() == typeId) return entry.get();
    }
    return nullptr;
}

size_t Accreditation::registeredCount() { return accreditations().size(); }

std::string Accreditation::identityFilePath(const std::string& name) {
    // The hash is appended straight to the folder, so the cache path has to end with a separator.
    // The type is not part of the hash: two identities of one name share one path.
    return FileSystem::instance()->getCachePath() + MD5("Accreditation" + name).toString();
}

CustomAccreditation::CustomAccreditation(int32_t typeId, const std::string& name, const std::string& identityNumber,
                                         const std::string& userName, const std::string& token)
    : Accreditation(typeId, name, identityNumber, userName, token) {
    save();
}

bool CustomAccreditation::save() const {
    XmlFile file;
    pugi::xml_node root = file.document().append_child("Accre");
    root.append_attribute("t") = std::to_string(typeId_).c_str();
    // With one of the three values empty none of them is written, and the file holds the type
    // alone.
    if (isVaild()) {
        root.append_attribute("id") = identityNumber_.c_str();
        root.append_attribute("un") = userName_.c_str();
        root.append_attribute("tn") = token_.c_str();
    }
    // The token is a secret: the file is the owner's alone, and nothing is logged.
    return wren::writePrivateFile(identityFilePath(name_), file.toString());
}

}  // namespace kestrel
