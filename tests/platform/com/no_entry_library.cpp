// A shared library without the entry points of an in-process server, registered by the runtime
// tests as a class's library.
extern "C" int tidewireTestNotAServer()
{
    return 0;
}
