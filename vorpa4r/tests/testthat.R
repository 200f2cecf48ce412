library(testthat)
library(vorpa4r)

test_check("vorpa4r")
