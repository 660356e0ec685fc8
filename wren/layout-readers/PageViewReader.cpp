/*
 * Passes both reading calls straight to the panel reader, adding no keys, defaults or state, so a
 * change in LayoutReader reaches page views too.
 */
#include "wren/layout-readers/PageViewReader.h"


namespace wrenkit {

WRENKIT_DEFINE_READER(PageViewReader)

void PageViewReader::readJsonOptions(wren::ui::Widget* widget, const rapidjson::Value& options) {
    LayoutReader::readJsonOptions(widget, options);
}

void PageViewReader::readBinaryOptions(wren::ui::Widget* widget, const BinaryLayoutLoader* loader,
                                       const BinaryLayoutNode* options) {
    LayoutReader::readBinaryOptions(widget, loader, options);
}

}  // namespace wrenkit
