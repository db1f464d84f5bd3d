#pragma once

// Lets the transform rules of every processor run their nested templates in processors of this facade.
// Safe to call from every processor's construction: the factory is set once.
void RegisterNestedZep();
