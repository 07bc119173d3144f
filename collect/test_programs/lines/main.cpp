// A file at the top of the solution folder that no program here is built from: its lines are in no
// module, however the names of the programs' files end.
int TopLevelNeverBuilt(int value) {
    return value * 3;
}
