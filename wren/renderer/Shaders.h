/*
 * Declares the shader texts defined in Shaders.cpp, so that code building programs can refer to
 * them by name. The `extern` is needed: constants at namespace scope are otherwise private to
 * their source file, and Shaders.cpp must go on including this header for its definitions to be
 * visible elsewhere.
 */
#pragma once

// Sources of the built-in programs. Each is compiled behind the precision line and
// the built-in uniform header of GLProgram.
namespace wren::shaders {

extern const char* const positionTextureColor_vert;        // textured colour, MVP
extern const char* const positionTextureColor_noMVP_vert;  // textured colour, world space
extern const char* const positionColor_vert;
extern const char* const positionTexture_vert;
extern const char* const position_uColor_vert;
extern const char* const positionColorLengthTexture_vert;
extern const char* const position3D_vert;
extern const char* const skinPositionTexture3D_vert;
// Takes positions that are already transformed, like the noMVP shader above.
extern const char* const positionTextureGray_vert;
extern const char* const positionTextureColorAlpha_vert;
extern const char* const water_vert;
extern const char* const positionTextureColorEdge_vert;

// A fragment shader may be paired with more than one vertex shader, as long as each varying it
// reads is declared there.
extern const char* const positionTextureColor_frag;
extern const char* const positionTextureColor_noMVP_frag;
extern const char* const positionTextureColorAlphaTest_frag;
extern const char* const positionColor_frag;
extern const char* const positionTexture_frag;
extern const char* const positionTexture_uColor_frag;
extern const char* const positionTextureA8Color_frag;
extern const char* const positionColorLengthTexture_frag;
extern const char* const labelDistanceFieldNormal_frag;
extern const char* const labelDistanceFieldGlow_frag;
extern const char* const labelNormal_frag;
extern const char* const labelOutline_frag;
extern const char* const color3D_frag;
extern const char* const colorTexture3D_frag;
extern const char* const positionTextureGray_frag;
extern const char* const positionTextureColorForText_frag;
extern const char* const positionTextureColorAlpha_frag;
extern const char* const water_frag;
extern const char* const positionTextureColorEdge_frag;

}  // namespace wren::shaders
