// A loadable module in the games folder that lacks "CreateIGameFactory".
extern "C" __attribute__((visibility("default"))) int NotAGameFactory()
{
    return 0;
}
