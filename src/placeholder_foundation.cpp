// Keeps the foundation library non-empty while its folders fill up.
