#pragma once

class IPlatform;

// The platform of the GUI manager's factory: the log and the settings store every window
// uses, the real one in the program and a test's own under a test.
IPlatform* Platform();
