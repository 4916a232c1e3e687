/*
 * Holds an object's shared mesh and its private copy, made only when mesh() first needs one.
 */
#include "engine/render/MeshFilter.h"

#include "engine/core/Object.h"

namespace sk {

void MeshFilter::describe(Builder<MeshFilter>& t) {
    t.property("mesh", &MeshFilter::sharedMesh, &MeshFilter::setSharedMesh);
}

const std::shared_ptr<Mesh>& MeshFilter::mesh() {
    if (!instance_ && shared_) instance_ = shared_->copy();
    return instance_;
}

void MeshFilter::setSharedMesh(std::shared_ptr<Mesh> m) {
    shared_ = std::move(m);
    instance_.reset();
}

void MeshFilter::setMesh(std::shared_ptr<Mesh> m) {
    // Null drops the copy, so drawing falls back to the shared mesh.
    instance_ = std::move(m);
}

}  // namespace sk
