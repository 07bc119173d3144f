#pragma once

int Add(int a, int b);
int Subtract(int a, int b);
