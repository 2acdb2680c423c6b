;;; rcl-mode-pkg.el --- package description of rcl-mode  -*- no-byte-compile: t -*-
(define-package "rcl-mode" "1.4" "Major mode for RCL run-time control files"
  '((emacs "26.1"))
  :keywords '("languages"))
