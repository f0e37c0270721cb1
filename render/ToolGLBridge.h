#pragma once
// Connects the model toolkit's GL table (scene/ToolGL.h) to the engine's dispatch table,
// so the toolkit's texture loader reaches GL the same way as the rest of the game (and a
// test's recording fake sees its calls). The toolkit cannot include the engine and the
// engine's GL layer knows nothing of the toolkit; the drawing layer sees both.
void connectToolGL();
