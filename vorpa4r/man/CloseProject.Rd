\name{CloseProject}
\alias{CloseProject}
\title{Close the Vorpa Project}
\description{
  Closes the project that \code{\link{OpenProject}} opened. The engine stays loaded. A
  project the package did not open itself (inside a Vorpa host) is left alone.
}
\usage{
CloseProject()
}
\value{
  \code{TRUE} when a project was closed, otherwise \code{FALSE}.
}
\examples{
CloseProject()  # FALSE when the package has no project open
}
