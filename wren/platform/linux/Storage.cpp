/*
 * Answers the storage calls on Linux by handing each one to a file helper, keeping no state here.
 */
#include "wren/platform/Storage.h"

#include "wren/platform/linux/FileUtilsLinux.h"
#include "wren/platform/linux/PropertyList.h"

namespace wren {

std::string Storage::getCachesFolder() { return FileUtilsLinux::getCachesFolder(); }

bool Storage::replaceFile(const std::string& path, const std::string& bytes) {
    return platform::writeFileAtomically(path, bytes);
}

}  // namespace wren
