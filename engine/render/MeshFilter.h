#pragma once
// engine/render: which mesh an object shows. The mesh named in data is a shared asset; the first call of mesh()
// gives the object its own copy, so a component that deforms it (a dented body) never changes another object.
#include <memory>

#include "engine/core/Component.h"
#include "engine/render/Mesh.h"

namespace sk {

class MeshFilter : public Component {
    SK_COMPONENT(MeshFilter)
public:
    // Data field "mesh": the shared asset by name ("box", "carbody:4.2x1.8x0.75", a file under assets/meshes/).
    static void describe(Builder<MeshFilter>& t);

    // This object's own copy of the mesh, made on the first call (nullptr when no mesh is set). Edit it freely; call
    // recalculateBounds (or markChanged) after changing its vertices so the renderer uploads it again.
    const std::shared_ptr<Mesh>& mesh();
    // The shared asset this filter was given, never the copy.
    std::shared_ptr<Mesh> sharedMesh() const { return shared_; }
    // Gives the filter a shared mesh and drops its own copy.
    void setSharedMesh(std::shared_ptr<Mesh> m);
    // Gives the filter a mesh of its own (it is used as the copy, not copied again).
    void setMesh(std::shared_ptr<Mesh> m);
    // What is drawn: the copy when there is one, else the shared mesh.
    const Mesh* drawnMesh() const {
        if (instance_) return instance_.get();
        if (shared_) shared_->ensureBuilt();
        return shared_.get();
    }
    bool hasOwnCopy() const { return instance_ != nullptr; }

private:
    std::shared_ptr<Mesh> shared_;
    std::shared_ptr<Mesh> instance_;
};

}  // namespace sk
