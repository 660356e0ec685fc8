/*
 * Answers a text key by its hash, or with one shared empty string.
 */
#include "src/app/MutiLanguageVisitor.h"

#include "Kestrel/src/common/HashString.h"

const std::string& MutiLanguageVisitor::translate(const std::string& key) {
    static const std::string kNoText;
    return texts_ ? texts_->text(kestrel::HashString(key)) : kNoText;
}
