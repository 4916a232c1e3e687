#include "engine/render/GlShaders.h"

#include <string>

namespace sk::glsl {
namespace {

// The last step of every lit and sky pixel, so distant fog and the sky's horizon stay one colour: highlights roll
// off towards white instead of clipping, then a little more colour and contrast, which a small phone screen in
// daylight needs, with a touch of warmth in the light and coolness in the shade.
const char* const kGradeFunction = R"(
vec3 grade(vec3 c) {
    vec3 x = max(c, vec3(0.0));
    vec3 over = max(x - vec3(0.72), vec3(0.0));
    x = min(x, vec3(0.72)) + over / (vec3(1.0) + over / 0.28);
    float l = dot(x, vec3(0.2126, 0.7152, 0.0722));
    x = mix(vec3(l), x, 1.1);
    x = mix(x, x * x * (3.0 - 2.0 * x), 0.2);
    x *= mix(vec3(0.985, 1.0, 1.02), vec3(1.02, 1.0, 0.98), clamp(l * 1.4, 0.0, 1.0));
    return clamp(x, 0.0, 1.0);
}
)";
std::string withGrade(const char* body) { return std::string(kGradeFunction) + body; }

}  // namespace

// Meshes: the sun (diffuse and a highlight whose size follows smoothness), ambient light brighter from above,
// a touch of sky reflected at grazing angles, emission, the shadow map, then fog by distance and the grade.
// Meshes are drawn instanced: each instance brings its model matrix as four attributes. Normals go through the
// matrix divided by the squared scale of each axis, which is the inverse transpose for rotation times scale.
// Variants (see GlBackend): SHADOW_TAPS 0, 1, 2, 4 or 9 reads of the shadow map (9: a 3x3 grid's result, made in
// four reads), TEXTURED for a material's texture.
// The shadow map holds two cascades side by side: a near one round the camera's focus, where the car is, and a
// far one over the rest of the view out to the shadow distance.
const char* const kLitVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aModel0;
layout(location = 4) in vec4 aModel1;
layout(location = 5) in vec4 aModel2;
layout(location = 6) in vec4 aModel3;
uniform mat4 uViewProj;
uniform float uTexScale;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
#if SHADOW_TAPS > 0
uniform mat4 uLightNear;
uniform mat4 uLightFar;
out vec3 vLightNear;
out vec3 vLightFar;
#endif
void main() {
    mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
    vec4 world = model * vec4(aPos, 1.0);
    vWorld = world.xyz;
    vec3 scale2 = max(vec3(dot(model[0].xyz, model[0].xyz), dot(model[1].xyz, model[1].xyz), dot(model[2].xyz, model[2].xyz)), vec3(1e-12));
    vNormal = mat3(model) * (aNormal / scale2);
    vUv = vec2(aUv.x, 1.0 - aUv.y);
#ifdef TEXTURED
    if (uTexScale > 0.0) {
        // The texture laid by size: the vertex in metres of the object's own frame, seen along the face's main axis.
        vec3 p = aPos * sqrt(scale2);
        vec3 a = abs(aNormal);
        vUv = (a.y >= a.x && a.y >= a.z ? p.xz : (a.x >= a.z ? p.zy : p.xy)) / uTexScale;
    }
#endif
#if SHADOW_TAPS > 0
    // Both cascades are orthographic: no divide by w. The near one comes in its own 0..1 square (for picking it),
    // the far one already placed in the map's right half.
    vLightNear = (uLightNear * world).xyz;
    vLightFar = (uLightFar * world).xyz;
#endif
    gl_Position = uViewProj * world;
}
)";

const std::string kLitFragmentText = withGrade(R"(
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
#if SHADOW_TAPS > 0
in vec3 vLightNear;
in vec3 vLightFar;
uniform sampler2DShadow uShadowMap;
uniform vec2 uShadowTexel;  // one texel of the map: half a cascade's width is 0.5
uniform vec2 uShadowBias;   // a texel's depth in the near and the far cascade
uniform float uFarLeft;     // the middle of the far cascade's first column
#endif
uniform vec4 uColor;
uniform vec3 uEmission;
uniform float uSmoothness;
uniform float uSpecPower;
uniform float uSpecScale;
uniform float uMetallic;
uniform int uLit;
uniform sampler2D uTex;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uAmbient;
uniform vec3 uSkyColor;
uniform vec3 uCameraPos;
uniform vec3 uFogColor;
uniform float uFogDensity;
layout(location = 0) out vec4 fragColor;

#if SHADOW_TAPS > 0
// Picks one cascade by selects rather than branches, so the map is read once per tap whichever it is. The far
// cascade keeps a border of cleared texels, so a point outside it reads "lit" from its edge without a test of its
// own: the map clamps y and the right side, the left side is clamped here (past it lies the near cascade).
float shadowFactor(vec3 n, vec3 l) {
    vec2 dn = abs(vLightNear.xy - 0.5);
    bool near = max(dn.x, dn.y) < 0.49 && vLightNear.z < 1.0;
    vec3 p = near ? vec3(vLightNear.x * 0.5, vLightNear.yz) : vec3(max(vLightFar.x, uFarLeft), vLightFar.yz);
    float slope = 1.0 - max(dot(n, l), 0.0);
    p.z -= (near ? uShadowBias.x : uShadowBias.y) * (1.5 + 4.0 * slope);
    vec2 t = uShadowTexel;
#if SHADOW_TAPS == 1
    // One filtered read: the hardware compares 2x2 texels and blends them, a soft edge a texel wide.
    return texture(uShadowMap, p);
#elif SHADOW_TAPS == 2
    // Two filtered reads on the diagonals half a texel out: most of the 3x3 tent's softness at half its reads.
    return 0.5 * (texture(uShadowMap, vec3(p.xy + vec2(-0.5, -0.5) * t, p.z)) + texture(uShadowMap, vec3(p.xy + vec2(0.5, 0.5) * t, p.z)));
#elif SHADOW_TAPS == 4
    // Four filtered reads half a texel apart: a 3x3-texel tent.
    return 0.25 * (texture(uShadowMap, vec3(p.xy + vec2(-0.5, -0.5) * t, p.z)) + texture(uShadowMap, vec3(p.xy + vec2(0.5, -0.5) * t, p.z))
                 + texture(uShadowMap, vec3(p.xy + vec2(-0.5, 0.5) * t, p.z)) + texture(uShadowMap, vec3(p.xy + vec2(0.5, 0.5) * t, p.z)));
#else
    // The 3x3 grid of filtered reads a texel apart, in four: along each axis those three reads weigh the four texels
    // they touch 1-f, 1, 1, f (f: where p falls between texel centres), which two filtered reads give exactly when
    // each is placed inside its pair of texels by that pair's weights.
    vec2 s = p.xy / t - 0.5;
    vec2 b = floor(s);
    vec2 f = s - b;
    vec2 wA = 2.0 - f, wB = 1.0 + f;
    vec2 qA = (b - 0.5 + 1.0 / wA) * t, qB = (b + 1.5 + f / wB) * t;
    return (wA.x * wA.y * texture(uShadowMap, vec3(qA.x, qA.y, p.z)) + wB.x * wA.y * texture(uShadowMap, vec3(qB.x, qA.y, p.z))
          + wA.x * wB.y * texture(uShadowMap, vec3(qA.x, qB.y, p.z)) + wB.x * wB.y * texture(uShadowMap, vec3(qB.x, qB.y, p.z))) / 9.0;
#endif
}
#else
float shadowFactor(vec3 n, vec3 l) { return 1.0; }
#endif

void main() {
    vec4 base = uColor;
    // A texture's bright grains catch the light and its dark pits do not.
    float gloss = 1.0;
#ifdef TEXTURED
    vec4 texel = texture(uTex, vUv);
    base *= texel;
    float detail = dot(texel.rgb, vec3(0.3333));
    gloss = detail * detail * 1.5;
#endif
    vec3 color = base.rgb;
    if (uLit == 1) {
        vec3 n = normalize(vNormal);
        vec3 v = normalize(uCameraPos - vWorld);
        vec3 l = -uSunDir;
        float diffuse = max(dot(n, l), 0.0);
        float shade = shadowFactor(n, l);
        vec3 h = normalize(l + v);
        float specular = pow(max(dot(n, h), 0.0), uSpecPower) * uSpecScale * gloss;
        vec3 specColor = mix(vec3(0.35), base.rgb, uMetallic);
        vec3 ambient = uAmbient * (0.8 + 0.2 * n.y);
        float f = 1.0 - max(dot(n, v), 0.0);
        float fresnel = f * f * f * f * f;
        vec3 diffuseColor = base.rgb * (1.0 - 0.6 * uMetallic);
        color = diffuseColor * (ambient + uSunColor * diffuse * shade) + specColor * uSunColor * specular * shade * diffuse
              + uSkyColor * fresnel * uSmoothness * 0.35;
    }
    color += uEmission;
    vec3 toEye = vWorld - uCameraPos;
    color = mix(uFogColor, color, exp(-dot(toEye, toEye) * uFogDensity * uFogDensity));
    fragColor = vec4(grade(color), base.a);
}
)");
const char* const kLitFragment = kLitFragmentText.c_str();

const char* const kShadowVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 3) in vec4 aModel0;
layout(location = 4) in vec4 aModel1;
layout(location = 5) in vec4 aModel2;
layout(location = 6) in vec4 aModel3;
uniform mat4 uLightViewProj;
void main() { gl_Position = uLightViewProj * mat4(aModel0, aModel1, aModel2, aModel3) * vec4(aPos, 1.0); }
)";

const char* const kShadowFragment = R"(
void main() {}
)";

// The sky: a gradient from the fog colour at the horizon to the sky colour overhead, with the sun's glow, a deck
// of clouds from a small tiling texture, and two ridges of far hills from a profile round the horizon. It lies on
// the far plane and is drawn after the opaque meshes, so only the pixels nothing covers are shaded.
// It depends on the direction alone, so it is painted once into a cube map (BAKE: one face a draw, uFace turning the
// face's corners into directions) and the sky pass reads that, one filtered read a pixel (CUBE); until the cube is
// painted the pass works the sky out per pixel.
// The far-plane point is linear across the screen (every corner has w = 1), so it is found per corner, not per pixel.
const char* const kSkyVertex = R"(
uniform mat4 uInvViewProj;
uniform mat3 uFace;
out vec3 vDir;
void main() {
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
#ifdef BAKE
    vDir = uFace * vec3(p, 1.0);
    gl_Position = vec4(p, 0.0, 1.0);
#else
    vec4 far = uInvViewProj * vec4(p, 1.0, 1.0);
    vDir = far.xyz / far.w;
    gl_Position = vec4(p, 1.0, 1.0);
#endif
}
)";

const std::string kSkyFragmentText = withGrade(R"(
in vec3 vDir;
uniform vec3 uCameraPos;
uniform vec3 uSky;
uniform vec3 uHorizon;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform sampler2D uClouds;
uniform sampler2D uHills;
uniform samplerCube uCube;
uniform float uCloudCover;
uniform float uHillHeight;
layout(location = 0) out vec4 fragColor;
vec3 skyColor(vec3 dir) {
    float e = dir.y;
    vec3 c = mix(uHorizon, uSky, smoothstep(0.0, 0.45, e));
    float s = max(dot(dir, -uSunDir), 0.0);
    vec3 glow = uSunColor * (pow(s, 800.0) * 1.2 + pow(s, 16.0) * 0.15);

    // Clouds on a flat deck overhead, thinning into the haze towards the horizon; lit on top, grey beneath.
    vec4 cl = texture(uClouds, dir.xz / (max(e, 0.0) + 0.1) * 0.22);
    float cover = cl.r * uCloudCover * smoothstep(0.02, 0.25, e);
    vec3 lit = min(uSunColor, vec3(1.0)) * 0.95 + uSky * 0.1;
    vec3 cloud = mix(mix(uHorizon, uSky, 0.3) * 0.82, lit, cl.g);
    c = mix(c, cloud, cover);
    c += glow * (1.0 - cover * 0.85);

    // Far hills: the far ridge pale with distance, the near one darker; both fade into the fog's colour at their
    // feet, which go on below the horizon, so distant ground meets them without a seam.
    // Only the band they can reach looks them up (the profile has no mip levels, so the branch is safe). The crest
    // covers its pixel (or cube texel) in part, so a gently sloping ridge shows no stairs when the cube is enlarged.
    float aa = max(fwidth(e), 1e-5);
    if (e < uHillHeight + aa) {
        vec2 ridge = texture(uHills, vec2(atan(dir.x, dir.z) * 0.1591549 + 0.5, 0.5)).rg * uHillHeight;
        vec3 hazeFar = mix(vec3(0.42, 0.52, 0.56), uHorizon, 0.5);
        vec3 hazeNear = mix(vec3(0.25, 0.35, 0.28), uHorizon, 0.3);
        c = mix(c, mix(uHorizon, hazeFar, smoothstep(-0.02, ridge.g, e) * 0.85 + 0.1), clamp((ridge.g - e) / aa + 0.5, 0.0, 1.0));
        c = mix(c, mix(uHorizon, hazeNear, smoothstep(-0.02, ridge.r, e) * 0.85 + 0.1), clamp((ridge.r - e) / aa + 0.5, 0.0, 1.0));
    }
    return grade(c);
}
void main() {
#ifdef CUBE
    fragColor = vec4(texture(uCube, vDir - uCameraPos).rgb, 1.0);
#else
    fragColor = vec4(skyColor(normalize(vDir - uCameraPos)), 1.0);
#endif
}
)");
const char* const kSkyFragment = kSkyFragmentText.c_str();

// Trails and particles: coloured, optionally textured; particles are soft round sprites (their light is worked out
// per corner on the CPU), ribbons have soft sides; fogged like meshes.
const char* const kDynamicVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
out vec2 vUv;
out vec4 vColor;
out vec3 vWorld;
void main() {
    vUv = aUv;
    vColor = aColor;
    vWorld = aPos;
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

const char* const kDynamicFragment = R"(
in vec2 vUv;
in vec4 vColor;
in vec3 vWorld;
uniform vec4 uColor;
uniform int uHasTex;
uniform int uSoft;
uniform sampler2D uTex;
uniform vec3 uCameraPos;
uniform vec3 uFogColor;
uniform float uFogDensity;
layout(location = 0) out vec4 fragColor;
void main() {
    vec4 c = uColor * vColor;
    if (uHasTex == 1) c *= texture(uTex, vUv);
    if (uSoft == 1) {
        // A round puff, densest in the middle and thinning all the way out: no edge anywhere.
        vec2 q = vUv * 2.0 - 1.0;
        float f = max(1.0 - dot(q, q), 0.0);
        if (uHasTex == 0) c.a *= f * f;
    } else if (uHasTex == 0) {
        // Ribbons (tyre marks) fade across their last fifth on each side instead of ending in a hard line.
        c.a *= smoothstep(0.0, 0.2, vUv.y) * smoothstep(1.0, 0.8, vUv.y);
    }
    float d = length(vWorld - uCameraPos) * uFogDensity;
    c.rgb = mix(uFogColor, c.rgb, exp(-d * d));
    fragColor = c;
}
)";

// The edge filter: where the brightness changes sharply between neighbours, blends along the edge's direction
// (a fast approximate anti-aliasing pass); flat areas are passed through. Software GL runs both sides of a branch, so
// there is none: every pixel pays nine exact texel reads. It runs at the view's size; a view drawn smaller than the
// window is scaled up after it.
const char* const kEdgeFilterVertex = R"(
void main() {
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    gl_Position = vec4(p, 0.0, 1.0);
}
)";

const char* const kEdgeFilterFragment = R"(
uniform sampler2D uScene;
uniform ivec2 uLast;  // the view's last texel: a smaller view is the lower left corner of its texture
layout(location = 0) out vec4 fragColor;
float luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }
// Drawn at the view's own size. Exact reads cost a quarter of filtered ones: the taps along the edge land on the
// nearest texel. Each is kept inside the view, so its edge repeats rather than reading past it.
#define FETCH(p) texelFetch(uScene, clamp(p, ivec2(0), uLast), 0).rgb
#define TAP(x, y) FETCH(ivec2(gl_FragCoord.xy) + ivec2(x, y))
#define ALONG(d) FETCH(ivec2(gl_FragCoord.xy) + ivec2(round(d)))
void main() {
    vec3 m = TAP(0, 0);
    vec3 nw = TAP(-1, -1);
    vec3 ne = TAP(1, -1);
    vec3 sw = TAP(-1, 1);
    vec3 se = TAP(1, 1);
    float lm = luma(m), lnw = luma(nw), lne = luma(ne), lsw = luma(sw), lse = luma(se);
    float lo = min(lm, min(min(lnw, lne), min(lsw, lse)));
    float hi = max(lm, max(max(lnw, lne), max(lsw, lse)));
    vec2 dir = vec2(-((lnw + lne) - (lsw + lse)), (lnw + lsw) - (lne + lse));
    float reduce = max((lnw + lne + lsw + lse) * 0.03125, 1.0 / 128.0);
    dir = clamp(dir / (min(abs(dir.x), abs(dir.y)) + reduce), vec2(-8.0), vec2(8.0));
    vec3 a = 0.5 * (ALONG(-dir / 6.0) + ALONG(dir / 6.0));
    vec3 b = a * 0.5 + 0.25 * (ALONG(-dir * 0.5) + ALONG(dir * 0.5));
    float lb = luma(b);
    vec3 smoothed = lb < lo || lb > hi ? a : b;
    fragColor = vec4(hi - lo < max(0.05, hi * 0.125) ? m : smoothed, 1.0);
}
)";

const char* const kUiVertex = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* const kUiFragment = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTex;
layout(location = 0) out vec4 fragColor;
void main() { fragColor = texture(uTex, vUv) * vColor; }
)";

}  // namespace sk::glsl
