#pragma once
// engine/render: the adaptive render scale — lowers the 3D view's resolution, within the quality's floor, while
// frames take longer than the target frame rate allows, and gives it back when there is headroom again.
namespace sk {

class RenderScaler {
public:
    static constexpr int kWindow = 20;        // frames averaged before each decision (a third of a second at 60)
    static constexpr float kStep = 0.05f;     // the scale moves in whole steps, so the targets are rarely remade
    // Busy time above this share of the frame budget: step down. Below the whole budget, since a frame that swings
    // a little above the average misses the cap; the step's saving (about 10%) keeps the next window under it.
    static constexpr double kOver = 0.92;
    static constexpr double kHeadroom = 0.7;  // below this share: step up (a step up costs about 10% more pixels)

    // Frames per second to hold; 0 or less turns the scaling off (the scale stays at the ceiling).
    void setTargetFrameRate(double fps);
    double targetFrameRate() const { return target_; }

    // One finished frame: the seconds it kept the machine busy (not counting waits for the frame rate) and the
    // quality's scale (the ceiling) and floor. A new ceiling starts again from it.
    void addFrame(double busySeconds, float ceiling, float floor);
    // The scale to draw the next frame at, before the ceiling is known: call scaleFor with the ceiling.
    float scaleFor(float ceiling, float floor) const;

private:
    double target_ = 0.0;
    float ceiling_ = -1.0f;
    float drop_ = 0.0f;     // how far below the ceiling the scale is, in whole steps times kStep
    double sum_ = 0.0;
    int count_ = 0;
};

}  // namespace sk
