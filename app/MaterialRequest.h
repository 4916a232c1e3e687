#pragma once
// app: the driver's "material" request — reads and changes a shared material's colour and keywords.
namespace sk {

class Driver;
class Engine;

// {"do":"material","name":M} or {"do":"material","object":SEL,"component":T[,"index":i][,"slot":k]}, with optional
// "color", "emissionColor" ([r,g,b,a]), "enable" and "disable" (a keyword or a list of them); replies with the
// material as it then is.
void addMaterialRequest(Driver& driver, Engine& engine);

}  // namespace sk
