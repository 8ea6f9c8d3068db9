#pragma once

// Registers the program's built-in images (pelvane.qrc). The resources live in
// the static core library, so they are registered explicitly, once, before the
// first widget needs them; further calls do nothing.
void InitBuiltInResources();
