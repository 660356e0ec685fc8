#include "wren/layout-readers/PageViewReader.h"

#include "wren/base/ObjectFactory.h"

namespace wrenkit {

namespace {
const wren::ObjectFactory::TypeEntry s_type("PageViewReader", &PageViewReader::createInstance);
}

PageViewReader* PageViewReader::getInstance() {
    static PageViewReader* instance = new PageViewReader();
    return instance;
}

wren::Ref* PageViewReader::createInstance() { return getInstance(); }

void PageViewReader::readJsonOptions(wren::ui::Widget* widget, const rapidjson::Value& options) {
    LayoutReader::readJsonOptions(widget, options);
}

void PageViewReader::readBinaryOptions(wren::ui::Widget* widget, const BinaryLayoutLoader* loader,
                                       const BinaryLayoutNode* options) {
    LayoutReader::readBinaryOptions(widget, loader, options);
}

}  // namespace wrenkit
