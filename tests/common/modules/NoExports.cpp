// A shared library that is not a module: it exports none of the module functions.
extern "C" int ambrivoNotAModule()
{
    return 42;
}
