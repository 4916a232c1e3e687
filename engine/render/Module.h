#pragma once
// engine/render: the render module — meshes, shared materials, cameras, the sun, fog and sky, trails, particle
// systems, quality levels and screenshots, drawn by a null backend (headless) or an OpenGL one (in a window).
#include <memory>

#include "engine/render/Renderer.h"
#include "engine/render/RendererBackend.h"

namespace sk {

class Engine;

// Registers the components (Camera, Light, RenderSettings, MeshFilter, MeshRenderer, TrailRenderer,
// ParticleSystem) and the asset loaders (materials, meshes, textures, render-quality assets). Once per process.
void registerRenderTypes();
// Adds the renderer to an engine with a backend (nullptr: the null one). When the engine already has a renderer,
// its backend is replaced instead.
Renderer& installRenderer(Engine& engine, std::unique_ptr<RendererBackend> backend = nullptr);
std::unique_ptr<RendererBackend> makeNullBackend();

}  // namespace sk
