#pragma once

#include <string>

#include "Kestrel/src/common/IBase.h"
#include "Kestrel/src/common/MutiLanguageSet.h"
#include "wren/base/Director.h"

// The text translator the application installs on the director: a text key becomes
// its text in the loaded language, or the empty text when the language has none.
class MutiLanguageVisitor : public IMutiLanguageVisitor {
public:
    explicit MutiLanguageVisitor(kestrel::MutiLanguageSet* texts) : texts_(texts) {}
    ~MutiLanguageVisitor() override = default;

    const std::string& translate(const std::string& key) override;

private:
    kestrel::ref_ptr<kestrel::MutiLanguageSet> texts_;
};
