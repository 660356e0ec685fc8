/*
 * Turns a bitmap-font description and its page image into a font whose atlas is complete from the
 * start. create checks that both can be loaded, and the font keeps the parsed configuration for
 * its whole life, because kerning lookups go on reading it after the atlas is built.
 * createFontAtlas copies every character of the description into the atlas and adds the image as
 * its one page.
 */
#include "wren/text/FontFNT.h"

#include "wren/base/Director.h"
#include "wren/renderer/Texture2D.h"
#include "wren/renderer/TextureCache.h"
#include "wren/text/BMFontConfiguration.h"
#include "wren/text/FontAtlas.h"

namespace wren {

FontFNT* FontFNT::create(const std::string& descriptionFile, const Vec2& imageOffset) {
    BMFontConfiguration* configuration = loadBMFontConfiguration(descriptionFile);
    if (!configuration) return nullptr;
    // Loaded here so that a missing image fails at creation; createFontAtlas asks the texture
    // cache for it again.
    if (!Director::getInstance()->getTextureCache()->addImage(configuration->getAtlasName())) {
        log("FontFNT: the page image of %s cannot be loaded", descriptionFile.c_str());
        return nullptr;
    }
    auto* font = new FontFNT(configuration, imageOffset);
    font->autorelease();
    return font;
}

FontFNT::FontFNT(BMFontConfiguration* configuration, const Vec2& imageOffset)
    : configuration_(configuration),
      imageOffset_(imageOffset.x / Director::getInstance()->getContentScaleFactor(),
                   imageOffset.y / Director::getInstance()->getContentScaleFactor()) {
    configuration_->retain();
}

FontFNT::~FontFNT() { configuration_->release(); }

std::vector<int> FontFNT::getHorizontalKernings(const std::u16string& text) const {
    std::vector<int> kernings;
    if (text.empty()) return kernings;
    kernings.assign(text.size(), 0);
    const auto& pairs = configuration_->getKernings();
    // A description without pairs still gives one zero per unit.
    if (pairs.empty()) return kernings;
    // For "AVA" with a kerning of -2 for the pair A, V and none for V, A, the result is 0, -2, 0.
    // The first entry stays 0, as nothing comes before it.
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        auto it = pairs.find(BMFontConfiguration::kerningKey(text[i], text[i + 1]));
        if (it != pairs.end()) kernings[i + 1] = it->second;
    }
    return kernings;
}

FontAtlas* FontFNT::createFontAtlas() {
    // Refused before anything is allocated; the atlas cache stores nothing for a null result.
    if (configuration_->getDefinitionsInOrder().empty() || configuration_->getCommonHeight() == 0) return nullptr;
    Texture2D* page = Director::getInstance()->getTextureCache()->addImage(configuration_->getAtlasName());
    if (!page) return nullptr;

    auto* atlas = new FontAtlas(*this);
    atlas->setLineHeight(static_cast<float>(configuration_->getCommonHeight()));
    const float csf = Director::getInstance()->getContentScaleFactor();
    for (const BMFontCharDefinition& character : configuration_->getDefinitionsInOrder()) {
        LetterDefinition definition;
        definition.letter = static_cast<char16_t>(character.charId);
        // The place in the page goes from pixels to points, while the offsets and the advance
        // below stay in pixels, as LetterDefinition wants them.
        definition.u = character.rect.origin.x / csf + imageOffset_.x;
        definition.v = character.rect.origin.y / csf + imageOffset_.y;
        definition.width = character.rect.size.width / csf;
        definition.height = character.rect.size.height / csf;
        definition.offsetX = character.xOffset;
        definition.offsetY = character.yOffset;
        definition.textureId = 0;
        definition.valid = true;
        definition.xAdvance = character.xAdvance;
        atlas->addLetterDefinition(definition);
    }
    atlas->addPageTexture(page, 0);
    return atlas;
}

}  // namespace wren
