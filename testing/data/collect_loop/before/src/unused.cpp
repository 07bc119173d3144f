// Gives back the constant 1 and neither reads nor changes any state.
int Unused() {
    return 1;
}
