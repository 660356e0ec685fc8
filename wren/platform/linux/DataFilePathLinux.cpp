/*
 * Answers getBundleFolder with the bundle root that FileUtilsLinux reports.
 */
#include "wren/platform/DataFilePath.h"
#include "wren/platform/linux/FileUtilsLinux.h"

namespace wren {

std::string getBundleFolder() { return FileUtilsLinux::getBundleRoot(); }

}  // namespace wren
