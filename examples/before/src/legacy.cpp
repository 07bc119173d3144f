int OldEntryPoint()
{
    return 0;
}
