// Gives back the constant 2 and neither reads nor changes any state.
int Unused() {
    return 2;
}
