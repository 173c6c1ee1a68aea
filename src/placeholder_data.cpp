// Keeps the data library non-empty while its folders fill up.
