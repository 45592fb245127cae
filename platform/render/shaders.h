// The renderer's GLSL sources (written without a #version line; ShaderProgram adds it).
//   kMeshVertex/kMeshFragment: instanced meshes; compiled with LIT 1 (one directional light,
//     hemisphere ambient, a soft rim, distance fog) or LIT 0 (flat colour), each with TEXTURED 1
//     (colour times texture, cut out where nearly clear) or TEXTURED 0 (colour alone). All four
//     pass and read the same varyings, so their fragment inputs are one set: a software rasteriser
//     builds (and compiles, in every new process) one triangle-setup routine per set of fragment
//     inputs, and one set instead of four takes a dozen milliseconds off the first frame.
//   kRibbon*: vertex-coloured triangles for trails.
//   kUi*: screen and world-space widgets: rounded shapes by distance, sprites, SDF text with outline.
#pragma once

namespace sr::gl::shaders {

inline constexpr const char* kMeshVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 iM0;
layout(location = 4) in vec4 iM1;
layout(location = 5) in vec4 iM2;
layout(location = 6) in vec4 iM3;
layout(location = 7) in vec4 iColor;
layout(location = 8) in vec4 iUvTransform;
layout(location = 9) in vec4 iEmission;
uniform mat4 uViewProj;
out vec3 vNormal;
out vec2 vUv;
flat out vec4 vColor;  // one value per instance: nothing to interpolate
flat out vec3 vEmission;
out vec3 vWorld;
void main() {
  vec4 w = mat4(iM0, iM1, iM2, iM3) * vec4(aPos, 1.0);
  vWorld = w.xyz;
  // Normals take the model's cofactor matrix: the inverse transpose times the determinant, whose
  // size and sign vanish in the fragment's normalising and facing the eye.
  vNormal = mat3(cross(iM1.xyz, iM2.xyz), cross(iM2.xyz, iM0.xyz), cross(iM0.xyz, iM1.xyz)) * aNormal;
  vUv = aUv * iUvTransform.xy + iUvTransform.zw;
  vColor = iColor;
  vEmission = iEmission.rgb;
  gl_Position = uViewProj * w;
}
)";

// Without TEXTURED the surface is its colour alone: no texture is read and nothing is cut out.
// A variant that has no use for the normal or the UV still reads them, under a uniform that is
// never set (so false): the picture is the same, and the inputs are those of the other variants.
inline constexpr const char* kMeshFragment = R"(
#if TEXTURED
uniform sampler2D uTex;
uniform float uCutout;
#endif
#if !LIT || !TEXTURED
uniform bool uUnusedInputs;
#endif
in vec2 vUv;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uFogColor;
uniform vec2 uFog;
uniform vec3 uEye;
in vec3 vNormal;
flat in vec4 vColor;
flat in vec3 vEmission;
in vec3 vWorld;
out vec4 oColor;
void main() {
#if TEXTURED
  vec4 base = vColor * texture(uTex, vUv);
  if (base.a < uCutout) discard;
#else
  vec4 base = vColor;
#endif
  vec3 toEye = normalize(uEye - vWorld);
#if LIT
  vec3 n = normalize(vNormal);
  if (dot(n, toEye) < 0.0) n = -n;
  float ndl = dot(n, -uLightDir);
  float diffuse = clamp(ndl * 0.8 + 0.2, 0.0, 1.0);
  vec3 ambient = mix(uAmbient * vec3(0.80, 0.76, 0.72), uAmbient * vec3(1.0, 1.02, 1.08), n.y * 0.5 + 0.5);
  vec3 rgb = base.rgb * (ambient + uLightColor * diffuse * 0.72);
  float rim = 1.0 - max(dot(n, toEye), 0.0);
  rgb += vec3(0.18) * rim * rim * rim;
#else
  vec3 rgb = base.rgb;
#endif
  rgb += vEmission;
#if !LIT || !TEXTURED
  if (uUnusedInputs) rgb += vNormal + vec3(vUv, 0.0);
#endif
  float fog = smoothstep(uFog.x, uFog.y, length(vWorld - uEye));
  oColor = vec4(mix(rgb, uFogColor, fog), base.a);
}
)";

inline constexpr const char* kRibbonVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec4 aColor;
uniform mat4 uViewProj;
out vec4 vColor;
void main() {
  vColor = aColor;
  gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

inline constexpr const char* kRibbonFragment = R"(
in vec4 vColor;
out vec4 oColor;
void main() { oColor = vColor; }
)";

inline constexpr const char* kUiVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aLocal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aColor2;
layout(location = 4) in vec4 aShape;
layout(location = 5) in vec4 aExtra;
uniform mat4 uViewProj;
out vec2 vLocal;
out vec4 vColor;
out vec4 vColor2;
out vec4 vShape;
out vec4 vExtra;
void main() {
  vLocal = aLocal;
  vColor = aColor;
  vColor2 = aColor2;
  vShape = aShape;
  vExtra = aExtra;
  gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

// vShape: half size, corner radius, mode (0 shape, 1 text, 2 sprite shape).
// vExtra: uv, then fill amount and radial flag for shapes, or the outline's outer edge for text.
inline constexpr const char* kUiFragment = R"(
uniform sampler2D uAtlas;
uniform sampler2D uSprite;
uniform float uEdge;
in vec2 vLocal;
in vec4 vColor;
in vec4 vColor2;
in vec4 vShape;
in vec4 vExtra;
out vec4 oColor;
void main() {
  if (vShape.w > 0.5 && vShape.w < 1.5) {
    float s = texture(uAtlas, vExtra.xy).r;
    float w = max(fwidth(s) * 0.75, 1e-4);
    float fillA = smoothstep(uEdge - w, uEdge + w, s);
    float outA = smoothstep(vExtra.z - w, vExtra.z + w, s);
    vec4 c = mix(vColor2, vColor, fillA);
    oColor = vec4(c.rgb, c.a * outA);
    return;
  }
  vec2 half_ = vShape.xy;
  float r = vShape.z;
  vec2 q = abs(vLocal) - (half_ - vec2(r));
  float d = length(max(q, vec2(0.0))) + min(max(q.x, q.y), 0.0) - r;
  float aa = max(fwidth(d), 1e-4);
  float a = clamp(0.5 - d / aa, 0.0, 1.0);
  if (vExtra.w > 0.5) {
    float ang = atan(vLocal.x, vLocal.y);
    if (ang < 0.0) ang += 6.2831853;
    if (ang / 6.2831853 > vExtra.z) a = 0.0;
  }
  vec4 c = vColor;
  if (vShape.w > 1.5) c *= texture(uSprite, vExtra.xy);
  oColor = vec4(c.rgb, c.a * a);
}
)";

}  // namespace sr::gl::shaders
