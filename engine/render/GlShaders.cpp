#include "engine/render/GlShaders.h"

namespace sk::glsl {

// Meshes: the sun (diffuse and a highlight whose size follows smoothness), ambient light brighter from above,
// a touch of sky reflected at grazing angles, emission, the shadow map, then fog by distance.
// Meshes are drawn instanced: each instance brings its model matrix as four attributes. Normals go through the
// matrix divided by the squared scale of each axis, which is the inverse transpose for rotation times scale.
// Variants (see GlBackend): SHADOW_TAPS 0, 1, 4 or 9 reads of the shadow map, TEXTURED for a material's texture.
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
#if SHADOW_TAPS > 0
    // Both cascades are orthographic: no divide by w.
    vLightNear = (uLightNear * world).xyz * 0.5 + 0.5;
    vLightFar = (uLightFar * world).xyz * 0.5 + 0.5;
#endif
    gl_Position = uViewProj * world;
}
)";

const char* const kLitFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
#if SHADOW_TAPS > 0
in vec3 vLightNear;
in vec3 vLightFar;
uniform sampler2DShadow uShadowMap;
uniform vec2 uShadowTexel;  // one texel of the map: half a cascade's width is 0.5
uniform vec2 uShadowBias;   // a texel's depth in the near and the far cascade
#endif
uniform vec4 uColor;
uniform vec3 uEmission;
uniform float uSmoothness;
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
// Picks one cascade by selects rather than branches, so the map is read once per tap whichever it is.
float shadowFactor(vec3 n, vec3 l) {
    vec2 dn = abs(vLightNear.xy - 0.5), df = abs(vLightFar.xy - 0.5);
    bool near = max(dn.x, dn.y) < 0.49 && vLightNear.z < 1.0;
    vec3 p = near ? vLightNear : vLightFar;
    bool outside = !near && (max(df.x, df.y) > 0.495 || p.z >= 1.0);
    float slope = 1.0 - max(dot(n, l), 0.0);
    p.z -= (near ? uShadowBias.x : uShadowBias.y) * (1.5 + 4.0 * slope);
    p.x = p.x * 0.5 + (near ? 0.0 : 0.5);
    vec2 t = uShadowTexel;
#if SHADOW_TAPS == 1
    float lit = texture(uShadowMap, p);
#elif SHADOW_TAPS == 4
    // Four filtered reads half a texel apart: a 3x3-texel tent.
    float lit = 0.25 * (texture(uShadowMap, vec3(p.xy + vec2(-0.5, -0.5) * t, p.z)) + texture(uShadowMap, vec3(p.xy + vec2(0.5, -0.5) * t, p.z))
                      + texture(uShadowMap, vec3(p.xy + vec2(-0.5, 0.5) * t, p.z)) + texture(uShadowMap, vec3(p.xy + vec2(0.5, 0.5) * t, p.z)));
#else
    float lit = 0.0;
    for (int y = -1; y <= 1; ++y)
        for (int x = -1; x <= 1; ++x)
            lit += texture(uShadowMap, vec3(p.xy + vec2(float(x), float(y)) * t, p.z));
    lit /= 9.0;
#endif
    return outside ? 1.0 : lit;
}
#else
float shadowFactor(vec3 n, vec3 l) { return 1.0; }
#endif

void main() {
    vec4 base = uColor;
#ifdef TEXTURED
    base *= texture(uTex, vUv);
#endif
    vec3 color = base.rgb;
    if (uLit == 1) {
        vec3 n = normalize(vNormal);
        vec3 v = normalize(uCameraPos - vWorld);
        vec3 l = -uSunDir;
        float diffuse = max(dot(n, l), 0.0);
        float shade = shadowFactor(n, l);
        vec3 h = normalize(l + v);
        float power = exp2(uSmoothness * 10.0 + 1.0);
        float specular = pow(max(dot(n, h), 0.0), power) * uSmoothness * (power + 8.0) / 48.0;
        vec3 specColor = mix(vec3(0.35), base.rgb, uMetallic);
        vec3 ambient = uAmbient * (0.8 + 0.2 * n.y);
        float fresnel = pow(1.0 - max(dot(n, v), 0.0), 5.0);
        vec3 diffuseColor = base.rgb * (1.0 - 0.6 * uMetallic);
        color = diffuseColor * (ambient + uSunColor * diffuse * shade) + specColor * uSunColor * specular * shade * diffuse
              + uSkyColor * fresnel * uSmoothness * 0.35;
    }
    color += uEmission;
    float d = length(vWorld - uCameraPos) * uFogDensity;
    color = mix(uFogColor, color, exp(-d * d));
    fragColor = vec4(color, base.a);
}
)";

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

// The sky: a gradient from the fog colour at the horizon to the sky colour overhead, with the sun's glow. It lies
// on the far plane and is drawn after the opaque meshes, so only the pixels nothing covers are shaded.
const char* const kSkyVertex = R"(
out vec2 vNdc;
void main() {
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    vNdc = p;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

const char* const kSkyFragment = R"(
in vec2 vNdc;
uniform mat4 uInvViewProj;
uniform vec3 uCameraPos;
uniform vec3 uSky;
uniform vec3 uHorizon;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
layout(location = 0) out vec4 fragColor;
void main() {
    vec4 far = uInvViewProj * vec4(vNdc, 1.0, 1.0);
    vec3 dir = normalize(far.xyz / far.w - uCameraPos);
    float e = dir.y;
    // Below the horizon the sky is the fog itself, so distant ground fades into it without a seam.
    vec3 c = mix(uHorizon, uSky, smoothstep(0.0, 0.45, e));
    float s = max(dot(dir, -uSunDir), 0.0);
    c += uSunColor * (pow(s, 800.0) * 1.2 + pow(s, 16.0) * 0.15);
    fragColor = vec4(c, 1.0);
}
)";

// Trails and particles: coloured, optionally textured, soft-edged sprites for particles; fogged like meshes.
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
    else if (uSoft == 1) c.a *= 1.0 - smoothstep(0.25, 1.0, length(vUv * 2.0 - 1.0));
    float d = length(vWorld - uCameraPos) * uFogDensity;
    c.rgb = mix(uFogColor, c.rgb, exp(-d * d));
    fragColor = c;
}
)";

// The edge filter: where the brightness changes sharply between neighbours, blends along the edge's direction
// (a fast approximate anti-aliasing pass); flat areas are passed through. Software GL runs both sides of a branch, so
// there is none: every pixel pays five plain reads and four filtered ones. The five are exact texel reads when the
// view is as big as the picture; SCALED (the view drawn smaller) reads them filtered, and the pass scales it up.
const char* const kEdgeFilterVertex = R"(
out vec2 vUv;
void main() {
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    vUv = p * 0.5 + 0.5;
    gl_Position = vec4(p, 0.0, 1.0);
}
)";

const char* const kEdgeFilterFragment = R"(
in vec2 vUv;
uniform sampler2D uScene;
uniform vec2 uTexel;
layout(location = 0) out vec4 fragColor;
float luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }
#ifdef SCALED
#define TAP(x, y) textureLod(uScene, vUv + vec2(x, y) * uTexel, 0.0).rgb
#define ALONG(d) textureLod(uScene, vUv + (d) * uTexel, 0.0).rgb
#else
// Exact reads cost a quarter of filtered ones: the taps along the edge land on the nearest texel.
#define TAP(x, y) texelFetch(uScene, ivec2(gl_FragCoord.xy) + ivec2(x, y), 0).rgb
#define ALONG(d) texelFetch(uScene, ivec2(gl_FragCoord.xy) + ivec2(round(d)), 0).rgb
#endif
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
