// A library in the plug-in folder that offers neither entry point.
extern "C" __attribute__((visibility("default"))) int NotAPlugin()
{
    return 1;
}
