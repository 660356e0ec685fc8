/*
 * Loads a JSON file named by scene data into a document that the component keeps. The object
 * factory makes an instance through createInstance, then serialize reads the description's header,
 * resolves the path and hands it to parse, whose result it returns.
 */
#include "wren/components/ComAttribute.h"

#include "wren/base/ObjectFactory.h"
#include "wren/components/SerializeData.h"
#include "wren/layout-readers/JsonHelper.h"
#include "wren/platform/FileUtils.h"

namespace wrenkit {

namespace {
const wren::ObjectFactory::TypeEntry s_ComAttributeRegistration("ComAttribute", &ComAttribute::createInstance);
}

// This initial name differs from the factory's type name "ComAttribute"; serialize replaces it
// with the header's.
ComAttribute::ComAttribute() { name_ = "WRComAttribute"; }

ComAttribute* ComAttribute::create() {
    auto* component = new ComAttribute();
    if (!component->init()) {
        delete component;
        return nullptr;
    }
    component->autorelease();
    return component;
}

wren::Ref* ComAttribute::createInstance() { return create(); }

bool ComAttribute::serialize(void* data) {
    ComponentHeader header;
    if (!readComponentHeader(static_cast<const SerializeData*>(data), 3, true, false, header)) return false;
    if (header.resourceType != 0) return false;
    // Reached only once the header is accepted, so a refused description leaves the name alone,
    // while a file that fails to parse has already changed it.
    setName(header.name);
    return parse(wren::FileUtils::getInstance()->fullPathForFilename(header.path));
}

bool ComAttribute::parse(const std::string& path) {
    const std::string text = wren::FileUtils::getInstance()->getStringFromFile(path);
    return parseJsonDocument(document_, text.data(), text.size());
}

}  // namespace wrenkit
