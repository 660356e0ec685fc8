#pragma once

#include "wren/base/Ref.h"
#include "wren/renderer/VertexTypes.h"

#include <GLES2/gl2.h>

#include <string>
#include <sys/types.h>

namespace wren {

class Texture2D;

// An array of quads of one texture with a static index array and GL buffers; any
// prefix of it draws with one call. Changes mark it dirty; the next draw uploads.
class TextureAtlas : public Ref {
public:
    TextureAtlas() = default;
    ~TextureAtlas() override;

    bool initWithTexture(Texture2D* texture, ssize_t capacity);

    ssize_t getTotalQuads() const { return totalQuads_; }
    ssize_t getCapacity() const { return capacity_; }
    Texture2D* getTexture() const { return texture_; }
    void setTexture(Texture2D* texture);
    // The caller may write into the returned array, so the atlas counts as changed.
    V3F_C4B_T2F_Quad* getQuads();
    bool isDirty() const { return dirty_; }

    // Indices are not checked: callers keep index < capacity and total <= capacity.
    void updateQuad(const V3F_C4B_T2F_Quad* quad, ssize_t index);
    void insertQuad(const V3F_C4B_T2F_Quad* quad, ssize_t index);
    void removeQuadAtIndex(ssize_t index);
    void removeAllQuads();
    void increaseTotalQuadsWith(ssize_t amount);
    bool resizeCapacity(ssize_t newCapacity);

    void drawQuads();
    void drawNumberOfQuads(ssize_t numberOfQuads, ssize_t start);

    virtual std::string getDescription() const;

private:
    void setupIndices();
    void setupVBOandVAO();
    void mapBuffers();

    GLushort* indices_ = nullptr;
    GLuint VAOname_ = 0;
    GLuint buffersVBO_[2] = {0, 0};  // vertex buffer, index buffer
    bool dirty_ = false;
    ssize_t totalQuads_ = 0;
    ssize_t capacity_ = 0;
    Texture2D* texture_ = nullptr;
    V3F_C4B_T2F_Quad* quads_ = nullptr;
};

}  // namespace wren
