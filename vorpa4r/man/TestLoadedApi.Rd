\name{TestLoadedApi}
\alias{TestLoadedApi}
\title{Test Whether an Engine Library Can Be Loaded}
\description{
  Loads the engine library and releases it at once; the package's own engine and project are
  not touched.
}
\usage{
TestLoadedApi(path)
}
\arguments{
  \item{path}{a character string: the path of the engine library.}
}
\value{
  \code{TRUE} when the library could be loaded, otherwise \code{FALSE}.
}
\examples{
TestLoadedApi(file.path(tempdir(), "no-such-library.so"))  # FALSE
}
