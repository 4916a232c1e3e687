#pragma once
// engine/render: the GLSL sources of the GL backend (bodies without the version line; see GlProgram::header).
namespace sk::glsl {

extern const char* const kLitVertex;
extern const char* const kLitFragment;
extern const char* const kShadowVertex;
extern const char* const kShadowFragment;
extern const char* const kSkyVertex;
extern const char* const kSkyFragment;
extern const char* const kDynamicVertex;
extern const char* const kDynamicFragment;
extern const char* const kEdgeFilterVertex;
extern const char* const kEdgeFilterFragment;
extern const char* const kUiVertex;
extern const char* const kUiFragment;

}  // namespace sk::glsl
