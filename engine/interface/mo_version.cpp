// Placeholder translation unit so the engine library always has one object.
extern "C" int mo_engine_version(void)
{
    return 1;
}
