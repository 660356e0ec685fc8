/*
 * Holds the GLSL ES texts of the built-in programs as raw string literals, vertex shaders first. A
 * program joins one text of each kind, and the two link only when the varyings the fragment shader
 * reads are declared in the vertex shader with the same name and type; their precision may differ.
 * The WR_ matrices, WR_Texture0 and WR_Time are used without being declared here, so the texts
 * that use them do not compile without the header put in front. Varyings and attributes are
 * matched by name, so a rename has to reach the partner shader and the code that feeds it.
 */
#include "wren/renderer/Shaders.h"

namespace wren::shaders {

// ---- vertex shaders ----

const char* const positionTextureColor_vert = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
attribute vec4 a_color;
varying lowp vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;
void main() {
    gl_Position = WR_MVPMatrix * a_position;
    v_fragmentColor = a_color;
    v_texCoord = a_texCoord;
}
)";

// Applies the projection alone, so positions must already be transformed by the model-view matrix.
// Quads with different transforms can then share one draw call, as no matrix changes between them.
const char* const positionTextureColor_noMVP_vert = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
attribute vec4 a_color;
varying lowp vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;
void main() {
    gl_Position = WR_PMatrix * a_position;
    v_fragmentColor = a_color;
    v_texCoord = a_texCoord;
}
)";

// Passes no texture coordinate, so it can only serve fragment shaders that read nothing but
// v_fragmentColor.
const char* const positionColor_vert = R"(
attribute vec4 a_position;
attribute vec4 a_color;
varying lowp vec4 v_fragmentColor;
void main() {
    gl_Position = WR_MVPMatrix * a_position;
    v_fragmentColor = a_color;
}
)";

// Writes no v_fragmentColor: a fragment shader that reads that varying would fail to link with it.
const char* const positionTexture_vert = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
varying mediump vec2 v_texCoord;
void main() {
    gl_Position = WR_MVPMatrix * a_position;
    v_texCoord = a_texCoord;
}
)";

// One colour for the whole draw, handed on as a varying so that positionColor_frag can serve it
// unchanged. The point size matters only when points are drawn.
const char* const position_uColor_vert = R"(
attribute vec4 a_position;
uniform vec4 u_color;
uniform float u_pointSize;
varying lowp vec4 v_fragmentColor;
void main() {
    gl_Position = WR_MVPMatrix * a_position;
    gl_PointSize = u_pointSize;
    v_fragmentColor = u_color;
}
)";

// Premultiplies the colour by its alpha: (1, 0.5, 0, 0.5) goes out as (0.5, 0.25, 0, 0.5), so
// blending has to expect premultiplied colour. The varyings v_color and v_texcoord are those
// positionColorLengthTexture_frag reads.
const char* const positionColorLengthTexture_vert = R"(
attribute mediump vec4 a_position;
attribute mediump vec2 a_texcoord;
attribute mediump vec4 a_color;
varying mediump vec4 v_color;
varying mediump vec2 v_texcoord;
void main() {
    v_color = vec4(a_color.rgb * a_color.a, a_color.a);
    v_texcoord = a_texcoord;
    gl_Position = WR_MVPMatrix * a_position;
}
)";

// Turns the texture upside down: a v of 0.25 is sampled at 0.75.
const char* const position3D_vert = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
varying mediump vec2 TextureCoordOut;
void main() {
    gl_Position = WR_MVPMatrix * a_position;
    TextureCoordOut = a_texCoord;
    TextureCoordOut.y = 1.0 - TextureCoordOut.y;
}
)";

// Each joint takes three vectors of the palette, the rows of an affine matrix, so joint 5 reads
// vectors 15, 16 and 17 and 60 joints take 180. The rows are blended by weight first and the
// position is transformed once, by three dot products. The first weight is applied without a test
// because it starts the sums; the other three are skipped at zero. The resulting w is fixed at 1,
// so the weights should add up to 1, or the vertex is scaled towards or away from the origin.
const char* const skinPositionTexture3D_vert = R"(
attribute vec3 a_position;
attribute vec4 a_blendWeight;
attribute vec4 a_blendIndex;
attribute vec2 a_texCoord;
const int SKINNING_JOINT_COUNT = 60;
uniform vec4 u_matrixPalette[SKINNING_JOINT_COUNT * 3];
varying mediump vec2 TextureCoordOut;

vec4 getPosition() {
    float blendWeight = a_blendWeight[0];
    int matrixIndex = int(a_blendIndex[0]) * 3;
    vec4 matrixPalette1 = u_matrixPalette[matrixIndex] * blendWeight;
    vec4 matrixPalette2 = u_matrixPalette[matrixIndex + 1] * blendWeight;
    vec4 matrixPalette3 = u_matrixPalette[matrixIndex + 2] * blendWeight;

    blendWeight = a_blendWeight[1];
    if (blendWeight > 0.0) {
        matrixIndex = int(a_blendIndex[1]) * 3;
        matrixPalette1 += u_matrixPalette[matrixIndex] * blendWeight;
        matrixPalette2 += u_matrixPalette[matrixIndex + 1] * blendWeight;
        matrixPalette3 += u_matrixPalette[matrixIndex + 2] * blendWeight;
    }
    blendWeight = a_blendWeight[2];
    if (blendWeight > 0.0) {
        matrixIndex = int(a_blendIndex[2]) * 3;
        matrixPalette1 += u_matrixPalette[matrixIndex] * blendWeight;
        matrixPalette2 += u_matrixPalette[matrixIndex + 1] * blendWeight;
        matrixPalette3 += u_matrixPalette[matrixIndex + 2] * blendWeight;
    }
    blendWeight = a_blendWeight[3];
    if (blendWeight > 0.0) {
        matrixIndex = int(a_blendIndex[3]) * 3;
        matrixPalette1 += u_matrixPalette[matrixIndex] * blendWeight;
        matrixPalette2 += u_matrixPalette[matrixIndex + 1] * blendWeight;
        matrixPalette3 += u_matrixPalette[matrixIndex + 2] * blendWeight;
    }

    vec4 p = vec4(a_position, 1.0);
    return vec4(dot(p, matrixPalette1), dot(p, matrixPalette2), dot(p, matrixPalette3), 1.0);
}

void main() {
    gl_Position = WR_MVPMatrix * getPosition();
    TextureCoordOut = a_texCoord;
    TextureCoordOut.y = 1.0 - TextureCoordOut.y;
}
)";

// Uses the projection alone, as positionTextureColor_noMVP_vert does, and so needs positions that
// are already transformed.
const char* const positionTextureGray_vert = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
attribute vec4 a_color;
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
void main() {
    gl_Position = WR_PMatrix * a_position;
    v_fragmentColor = a_color;
    v_texCoord = a_texCoord;
}
)";

// For images that keep colour in the first half of v and a mask in the second. A v of 0.4 reads
// colour at 0.2004 and the mask at 0.7004. The scaling assumes that v runs from 0 to 1 over the
// whole texture, so a quad showing just a part of an atlas would read the wrong rows.
const char* const positionTextureColorAlpha_vert = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
attribute vec4 a_color;
varying lowp vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;
varying mediump vec2 v_v2AlphaCoord;
void main() {
    gl_Position = WR_MVPMatrix * a_position;
    v_fragmentColor = a_color;
    v_texCoord = a_texCoord * vec2(1.0, 0.501);
    v_v2AlphaCoord = v_texCoord + vec2(0.0, 0.5);
}
)";

// Same work as positionTextureColor_vert, but with highp varyings, the precision water_frag
// computes in.
const char* const water_vert = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
attribute vec4 a_color;
varying highp vec4 v_fragmentColor;
varying highp vec2 v_texCoord;
void main() {
    gl_Position = WR_MVPMatrix * a_position;
    v_fragmentColor = a_color;
    v_texCoord = a_texCoord;
}
)";

// Works out the four neighbour positions per vertex, so that the fragment shader gets them
// interpolated. The offset is in texture coordinates, not texels: 0.004 is one texel on a texture
// 250 wide, but four on one 1000 wide.
const char* const positionTextureColorEdge_vert = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
attribute vec4 a_color;
varying lowp vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;
varying mediump vec2 v_colorTexCoord1;
varying mediump vec2 v_colorTexCoord2;
varying mediump vec2 v_colorTexCoord3;
varying mediump vec2 v_colorTexCoord4;
void main() {
    gl_Position = WR_MVPMatrix * a_position;
    v_fragmentColor = a_color;
    v_texCoord = a_texCoord;
    v_colorTexCoord1 = vec2(a_texCoord.x, a_texCoord.y + 0.004);
    v_colorTexCoord2 = vec2(a_texCoord.x + 0.004, a_texCoord.y);
    v_colorTexCoord3 = vec2(a_texCoord.x, a_texCoord.y - 0.004);
    v_colorTexCoord4 = vec2(a_texCoord.x - 0.004, a_texCoord.y);
}
)";

// ---- fragment shaders ----

const char* const positionTextureColor_frag = R"(
precision mediump float;
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
void main() {
    gl_FragColor = v_fragmentColor * texture2D(WR_Texture0, v_texCoord);
}
)";

// The product is that of positionTextureColor_frag; the default precision is lowp here, and it
// covers v_texCoord too.
const char* const positionTextureColor_noMVP_frag = R"(
precision lowp float;
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
void main() {
    gl_FragColor = v_fragmentColor * texture2D(WR_Texture0, v_texCoord);
}
)";

// Compares the texture's own alpha, before the vertex colour is applied, so fading a node does not
// change which texels are cut. The limit itself is cut too: at 0.5, a texel of alpha 0.5 is
// discarded. Discarded fragments reach neither the colour buffer nor the depth and stencil
// buffers.
const char* const positionTextureColorAlphaTest_frag = R"(
precision lowp float;
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
uniform float WR_alpha_value;
void main() {
    vec4 texColor = texture2D(WR_Texture0, v_texCoord);
    if (texColor.a <= WR_alpha_value) discard;
    gl_FragColor = texColor * v_fragmentColor;
}
)";

// Links with positionColor_vert and position_uColor_vert alike, since both write v_fragmentColor.
const char* const positionColor_frag = R"(
precision lowp float;
varying vec4 v_fragmentColor;
void main() {
    gl_FragColor = v_fragmentColor;
}
)";

// Shows the texel as it is; tint and opacity have no way in.
const char* const positionTexture_frag = R"(
precision lowp float;
varying vec2 v_texCoord;
void main() {
    gl_FragColor = texture2D(WR_Texture0, v_texCoord);
}
)";

// Uniforms start at zero when a program is linked, so nothing but transparent black comes out
// until u_color is set.
const char* const positionTexture_uColor_frag = R"(
precision lowp float;
uniform vec4 u_color;
varying vec2 v_texCoord;
void main() {
    gl_FragColor = texture2D(WR_Texture0, v_texCoord) * u_color;
}
)";

// An alpha texture samples as black with alpha, so its RGB must not be multiplied in; the colour
// comes from the vertex alone. White at coverage 0.5 gives (1, 1, 1, 0.5), which is not
// premultiplied.
const char* const positionTextureA8Color_frag = R"(
precision lowp float;
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
void main() {
    gl_FragColor = vec4(v_fragmentColor.rgb, v_fragmentColor.a * texture2D(WR_Texture0, v_texCoord).a);
}
)";

// Draws a disc without a texture: v_texcoord is the offset from the centre, and step gives 1 up to
// length 1 and 0 beyond. (0.6, 0.8) is kept, (1, 1) becomes all zeros, which is transparent for
// premultiplied colour.
const char* const positionColorLengthTexture_frag = R"(
varying mediump vec4 v_color;
varying mediump vec2 v_texcoord;
void main() {
    gl_FragColor = v_color * step(0.0, 1.0 - length(v_texcoord));
}
)";

// The glyph's edge lies where the distance is 0.5. Opacity climbs from 0 at 0.46 to 1 at 0.54,
// which smooths the edge.
const char* const labelDistanceFieldNormal_frag = R"(
precision lowp float;
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
uniform vec4 u_textColor;
void main() {
    vec4 color = texture2D(WR_Texture0, v_texCoord);
    float dist = color.a;
    float width = 0.04;
    float alpha = smoothstep(0.5 - width, 0.5 + width, dist) * u_textColor.a;
    gl_FragColor = v_fragmentColor * vec4(u_textColor.rgb, alpha);
}
)";

// Inside the edge the text colour wins, outside it the effect colour, fading with distance. At
// 0.36, alpha is 0 and mu is smoothstep(0.5, 1, 0.6), about 0.10, so a faint glow remains; below
// 0.25 nothing is left.
const char* const labelDistanceFieldGlow_frag = R"(
precision lowp float;
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
uniform vec4 u_effectColor;
uniform vec4 u_textColor;
void main() {
    float dist = texture2D(WR_Texture0, v_texCoord).a;
    float width = 0.04;
    float alpha = smoothstep(0.5 - width, 0.5 + width, dist);
    float mu = smoothstep(0.5, 1.0, sqrt(dist));
    vec4 color = u_effectColor * (1.0 - alpha) + u_textColor * alpha;
    gl_FragColor = v_fragmentColor * vec4(color.rgb, max(alpha, mu) * color.a);
}
)";

// Only the texture's alpha counts, as glyph coverage; vertex and text colour multiply both RGB and
// opacity.
const char* const labelNormal_frag = R"(
precision lowp float;
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
uniform vec4 u_textColor;
void main() {
    gl_FragColor = v_fragmentColor * vec4(u_textColor.rgb, u_textColor.a * texture2D(WR_Texture0, v_texCoord).a);
}
)";

const char* const labelOutline_frag = R"(
precision lowp float;
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
uniform vec4 u_effectColor;
uniform vec4 u_textColor;
void main() {
    vec4 sample = texture2D(WR_Texture0, v_texCoord);
    float fontAlpha = sample.a;
    float outlineAlpha = sample.r;
    if (outlineAlpha > 0.0) {
        vec4 color = u_textColor * fontAlpha + u_effectColor * (1.0 - fontAlpha);
        gl_FragColor = v_fragmentColor * vec4(color.rgb, max(fontAlpha, outlineAlpha) * color.a);
    } else {
        discard;
    }
}
)";

// Reads no varying, so it links with either 3D vertex shader. It has no precision statement of its
// own and relies on the one compiled ahead of it.
const char* const color3D_frag = R"(
uniform vec4 u_color;
void main() {
    gl_FragColor = u_color;
}
)";

// TextureCoordOut arrives already flipped from position3D_vert or skinPositionTexture3D_vert.
const char* const colorTexture3D_frag = R"(
varying mediump vec2 TextureCoordOut;
uniform vec4 u_color;
void main() {
    gl_FragColor = texture2D(WR_Texture0, TextureCoordOut) * u_color;
}
)";

// The three weights add up to 1, so white stays white, while pure green becomes a grey of 0.7152.
const char* const positionTextureGray_frag = R"(
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
void main() {
    vec4 c = texture2D(WR_Texture0, v_texCoord);
    float grey = dot(c.rgb, vec3(0.2126, 0.7152, 0.0722));
    gl_FragColor = vec4(grey, grey, grey, c.a);
}
)";

// Scales all four channels by the coverage, unlike positionTextureA8Color_frag: white at 0.5 gives
// (0.5, 0.5, 0.5, 0.5), which suits premultiplied blending.
const char* const positionTextureColorForText_frag = R"(
precision lowp float;
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
void main() {
    gl_FragColor = v_fragmentColor * texture2D(WR_Texture0, v_texCoord).a;
}
)";

// The mask is not a grey one: red is the opacity, and green above zero makes the texel
// transparent. Pure red is therefore opaque, but white, which has green too, vanishes.
const char* const positionTextureColorAlpha_frag = R"(
precision lowp float;
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
varying vec2 v_v2AlphaCoord;
void main() {
    vec4 color = texture2D(WR_Texture0, v_texCoord);
    vec4 mask = texture2D(WR_Texture0, v_v2AlphaCoord);
    if (mask.g > 0.0) {
        color.a = 0.0;
    } else {
        color.a = mask.r;
    }
    gl_FragColor = color * v_fragmentColor;
}
)";

// Treats col() as the height of a moving surface and shifts the texture lookup by its slope. The
// slope is the difference to a point 5 units away (10 / 2) in each direction; as col() lies
// between -1 and 1, a shift is at most 0.003 x 2 / 2 = 0.003. The loop bounds are constants, which
// GLSL ES 1.00 lets an implementation insist on.
const char* const water_frag = R"(
precision highp float;
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;

const vec2 resolution = vec2(10.0, 10.0);
const float speed = 0.002;
const float speed_x = 0.03;
const float speed_y = 0.03;
const float intensity = 3.0;
const float frequency = 1.0;
const float delta = 2.0;
const float intence = 8.0;
const float emboss = 0.003;

float col(vec2 coord) {
    float T = WR_Time.y;
    float c = 0.0;
    for (int i = 0; i < 2; i++) {
        float theta = 0.01 * float(i);
        vec2 a = coord;
        a.x += cos(theta) * T * speed + T * speed_x;
        a.y -= sin(theta) * T * speed - T * speed_y;
        c += cos((a.x * cos(theta) - a.y * sin(theta)) * frequency) * intensity;
    }
    return cos(c);
}

void main() {
    vec2 p = v_texCoord;
    float c1 = col(p);
    float dx = emboss * (c1 - col(p + vec2(resolution.x / delta, 0.0))) / delta;
    float dy = emboss * (c1 - col(p + vec2(0.0, resolution.y / delta))) / delta;
    float alpha = 1.0 + dx * dy * intence;
    gl_FragColor = texture2D(WR_Texture0, p + vec2(dx, dy)) * alpha * v_fragmentColor * alpha;
}
)";

// Paints a rim just outside the opaque shape: a texel with alpha exactly 0 turns opaque with full
// red if one of its four neighbours is visible. Partly transparent texels keep their colour. The
// tint is applied last, so it colours the rim too.
const char* const positionTextureColorEdge_frag = R"(
precision mediump float;
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
varying vec2 v_colorTexCoord1;
varying vec2 v_colorTexCoord2;
varying vec2 v_colorTexCoord3;
varying vec2 v_colorTexCoord4;
void main() {
    vec4 c = texture2D(WR_Texture0, v_texCoord);
    if (c.a == 0.0) {
        if (texture2D(WR_Texture0, v_colorTexCoord1).a > 0.0 || texture2D(WR_Texture0, v_colorTexCoord2).a > 0.0 ||
            texture2D(WR_Texture0, v_colorTexCoord3).a > 0.0 || texture2D(WR_Texture0, v_colorTexCoord4).a > 0.0) {
            c.a = 1.0;
            c.r = 1.0;
        }
    }
    gl_FragColor = v_fragmentColor * c;
}
)";

}  // namespace wren::shaders
