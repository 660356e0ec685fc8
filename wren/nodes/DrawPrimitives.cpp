/*
 * Sends the caller's points straight to GL in a single colour. The shape functions differ only in
 * the primitive mode and the points they pass to drawWithColor, which gets the program through
 * lazyInit on first use, draws, and adds to the renderer's counters.
 */
#include "wren/nodes/DrawPrimitives.h"

#include "wren/base/Director.h"
#include "wren/renderer/GLProgram.h"
#include "wren/renderer/GLProgramCache.h"
#include "wren/renderer/GLStateCache.h"
#include "wren/renderer/Renderer.h"

namespace wren {

namespace {

struct PrimitivesState {
    GLProgram* program = nullptr;
    GLint colorLocation = -1;
    GLint pointSizeLocation = -1;
    Color4F color{1.0f, 1.0f, 1.0f, 1.0f};
    bool initialized = false;
};

PrimitivesState& primitives() {
    static PrimitivesState state;
    return state;
}

bool lazyInit() {
    PrimitivesState& state = primitives();
    if (!state.initialized) {
        state.program = GLProgramCache::getInstance()->getGLProgram(GLProgramCache::SHADER_NAME_POSITION_U_COLOR);
        // A failed lookup leaves initialized false: this draw does nothing and the next one tries
        // again.
        if (!state.program) return false;
        state.program->retain();
        state.colorLocation = state.program->getUniformLocationForName("u_color");
        state.pointSizeLocation = state.program->getUniformLocationForName("u_pointSize");
        state.initialized = true;
    }
    return true;
}

void drawWithColor(const Vec2* points, unsigned int count, GLenum mode, const Color4F& color) {
    if (!points || count == 0 || !lazyInit()) return;
    PrimitivesState& state = primitives();
    state.program->use();
    state.program->setUniformsForBuiltins();
    state.program->setUniformLocationWith4fv(state.colorLocation, &color.r, 1);

    GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POSITION);
    // With no buffer bound, GL takes the pointer below as a memory address and reads it during
    // glDrawArrays, so the points need to last only until this function returns.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, 0, points);
    glDrawArrays(mode, 0, static_cast<GLsizei>(count));

    Renderer* renderer = Director::getInstance()->getRenderer();
    renderer->addDrawnBatches(1);
    renderer->addDrawnVertices(count);
}

}  // namespace

namespace DrawPrimitives {

void free() {
    PrimitivesState& state = primitives();
    safeRelease(state.program);
    // Makes lazyInit fetch the program and its uniform locations anew.
    state.initialized = false;
}

void drawPoly(const Vec2* points, unsigned int numberOfPoints, bool closePolygon) {
    drawWithColor(points, numberOfPoints, closePolygon ? GL_LINE_LOOP : GL_LINE_STRIP, primitives().color);
}

void drawSolidPoly(const Vec2* points, unsigned int numberOfPoints, const Color4F& color) {
    drawWithColor(points, numberOfPoints, GL_TRIANGLE_FAN, color);
}

void drawSolidRect(const Vec2& origin, const Vec2& destination, const Color4F& color) {
    // Listed around the rim, so the fan's triangles (0, 1, 2) and (0, 2, 3) tile the rectangle.
    // Swapping origin and destination covers the same area.
    const Vec2 vertices[] = {origin, Vec2(destination.x, origin.y), destination, Vec2(origin.x, destination.y)};
    drawSolidPoly(vertices, 4, color);
}

}  // namespace DrawPrimitives

}  // namespace wren
